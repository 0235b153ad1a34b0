#pragma once

#include <QList>
#include <QString>

// One package of the month's offline-task quota.
struct QuotaPackage
{
    int count = 0;
    int surplus = 0;
    QString name;
};

// The month's offline-task quota as last fetched: total, remaining and the
// packages that make up the total, in reply order.
struct QuotaInfo
{
    int count = 0;
    int surplus = 0;
    QList<QuotaPackage> packages;
};
