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
