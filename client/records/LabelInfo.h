#pragma once

#include <QString>

// One file label of the user.
struct LabelInfo
{
    QString id;
    QString name;
    QString color;
    int is_default = 0;
};
