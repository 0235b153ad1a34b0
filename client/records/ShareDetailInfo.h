#pragma once

#include <QList>
#include <QString>

// A selection of a received share, handed over by the received-share dialog.
// A record of kind 0 owns its entries; any other kind owns only its texts.
class ShareDetailInfo
{
public:
    ShareDetailInfo();
    ~ShareDetailInfo();
    ShareDetailInfo(const ShareDetailInfo &) = delete;
    ShareDetailInfo &operator=(const ShareDetailInfo &) = delete;

    QString id;
    int kind = 0;
    QString name;
    QList<ShareDetailInfo *> entries;
};
