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
// Puts "name=value" into the list: appended when no item has that name,
// replacing the first item that has it when its value differs. Names are
// compared whole. True when the list changed; a piece that is not one pair,
// or whose name or value IsSafe refuses, changes nothing.
bool MergePair(QStringList *list, const QString &piece);
// Whether a cookie name or value can go into a Cookie header as it stands:
// no control character (CR, LF and NUL among them) and no ";", either of
// which would end the pair or the header and let the rest be read as more.
bool IsSafe(const QString &text);
// The names of pairs, for logs: the values are secrets.
QByteArray Names(const QStringList &pairs);
} // namespace SessionCookie
