#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The login cookie text ("a=1;b=2;") follows the session pairs the service
// renews in its replies: USERSESSIONID, PHPSESSID and acw_tc.
namespace SessionCookie {
// Merges the session pairs of a Set-Cookie header (repeated headers one per
// line) into the text. Returns the pairs that changed it; only then is the
// text rewritten, its non-empty items each followed by ";".
QStringList Merge(const QString &setCookie, QString *cookieText);
// Puts "name=value" into the list: appended when no item starts with the
// name, replacing the first such item when its value differs. True when the
// list changed; a piece that is not one pair changes nothing.
bool MergePair(QStringList *list, const QString &piece);
// The names of pairs, for logs: the values are secrets.
QByteArray Names(const QStringList &pairs);
} // namespace SessionCookie
