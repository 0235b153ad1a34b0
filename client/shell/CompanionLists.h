#pragma once

#include "common/CompanionRecords.h"

#include <QByteArray>
#include <QString>

class CDirNode;

// What every record to a viewer carries of the signed-in user.
struct CompanionLogin
{
    QString userId;
    QString cookie;
    qint32 settingsFlags = 0;
    QString clientVersion;
    quint8 vipLevel = 0;

    // The current login, settings flags, version and VIP level.
    static CompanionLogin Current();
};

// Builds the list records for the players and the photo viewer one chunk at a
// time, and the document viewer's single record. A chunk scans a folder's
// children from *nextIndex on and holds at most MAX_COM_NUM items of the
// viewer's kind; *nextIndex becomes the child after the last one examined, or
// -1 once the scan reached the end or found nothing.
class CompanionLists
{
public:
    // The id the viewers know a listed file by: in the received-shares list
    // its real file id.
    static constexpr const char *kReceivedShares = "666_Vyn";

    // Empty when nothing is to be sent.
    static QByteArray PlayerChunk(bool isPlayer,
                                  const CDirNode &folder,
                                  const QString &folderId,
                                  const QString &firstFileId,
                                  int *nextIndex,
                                  const CompanionLogin &login);
    static QByteArray PhotoChunk(const CDirNode &folder,
                                 const QString &folderId,
                                 const PhotoFileInfo &first,
                                 int *nextIndex,
                                 const CompanionLogin &login);
    // extra, when given, follows the cookie behind the page-data separator.
    // Empty when the address does not fit the record.
    static QByteArray DocRecord(const QString &fileId,
                                const QString &name,
                                const QString &pickCode,
                                const QString &url,
                                const QString &extra,
                                const CompanionLogin &login);
};
