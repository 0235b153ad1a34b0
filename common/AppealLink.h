#pragma once

#include <QString>

// The "申诉" anchor of a supervision notice. The fields come from a reply:
// each is percent-encoded so it stays one query value of the appeal address.
QString AppealLink(const QString &fileId,
                   const QString &sha1,
                   const QString &uniqueIds,
                   const QString &label);
