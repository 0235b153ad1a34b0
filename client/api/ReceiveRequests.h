#pragma once

#include "client/records/ShareSnapInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class CDirNode;
class QJsonObject;

// Another user's share on the API host without a window: its details, one
// page of one of its folders, and saving files of it into one's own drive.
namespace ReceiveRequests {
// GET pc/share/snap of the details. *errorText keeps the caller's text when
// the exchange fails or the service gives none.
bool FetchShareDetail(const QString &shareCode,
                      const QString &receiveCode,
                      ShareSnapInfo *info,
                      int *errorCode,
                      QString *errorText);
// Who shared and the code's length are read whatever "state" says; the rest
// only from an accepted reply, a refusal gives "errno" and "error".
bool ParseShareDetail(const QByteArray &reply,
                      ShareSnapInfo *info,
                      int *errorCode,
                      QString *errorText);

// GET pc/share/snap of one page (pageSize entries) of folder cid into *loaded.
bool FetchSharePage(const QString &shareCode,
                    const QString &receiveCode,
                    const QString &cid,
                    int page,
                    int pageSize,
                    CDirNode *loaded);
// One page of a share folder as the service sends it; false when refused.
bool ParseSharePage(const QByteArray &reply, const QString &cid, int page, CDirNode *loaded);
// One entry of a page's "list", appended to *loaded.
void ParseShareFileItem(const QJsonObject &item, int page, CDirNode *loaded);

// POST pc/share/receive of files into the folder target, sent once: a save
// the service may have carried out must not be sent again on its own.
bool PostReceive(const QString &userId,
                 const QString &shareCode,
                 const QString &receiveCode,
                 const QString &target,
                 const QStringList &ids,
                 QString *error);
// A save's reply: "state" true; otherwise its "error", or a fixed text.
bool ParseReceiveReply(const QByteArray &reply, QString *error);
} // namespace ReceiveRequests
