#pragma once

#include <QString>

// The "申诉" anchor of a supervision notice. The fields come from a reply:
// each is percent-encoded so it stays one query value of the appeal address.
QString AppealLink(const QString &fileId,
                   const QString &sha1,
                   const QString &uniqueIds,
                   const QString &label);
// The appeal page that such an anchor opens in a previewing window: the
// web host's preview appeal, followed by the anchor's href (which starts
// with "&").
QString PreviewAppealUrl(const QString &href);
// The web host's appeal page of every window, the page's own query written
// after "?ct=public_share&ac=appeal&" as it is given: the caller encodes the
// values it puts in.
QString AppealPageUrl(const QString &query);
