#pragma once

#include "common/CBaseThread.h"

#include <QString>

// Fetches the thumbnail of one cloud item into the per-user thumbnail folder
// and ends (type 0x20). Its id is "item id@address@hash@pick code": pictures
// and videos get a signed, size-limited address built from the hash; music
// covers ("album" in the address) and folders (hash "DIRTHUMB") are fetched
// at the listing's address. The views only share the cache folder with it.
class CFileThumbThread : public CBaseThread
{
    Q_OBJECT
public:
    static constexpr qint64 kValiditySecs = 3600;
    static constexpr qint64 kSlowLimitSecs = 300;

    CFileThumbThread();

    void PrepareThumb(QString id, QString thumbUrl, QString hash);
    // 1 when the item's file is in the cache afterwards, else -1.
    int DownloadThumb(QString address, QString fileName);
    QString GetAddress() const { return m_address; }
    QString GetItemId() const { return m_itemId; }

    // The thumbnail host's address for a hash, valid for an hour from now.
    static QString SignedAddress(const QString &hash, qint64 nowSecs, const QString &signText);

protected:
    void run() override;

private:
    QString m_cacheFolder;
    QString m_address;
    QString m_itemId;
};
