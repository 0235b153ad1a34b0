/*
 * Carries renewed session pairs from a reply's Set-Cookie text into the kept cookie text. Merge
 * cuts both into pieces, lets MergePair change the list one pair at a time, and writes the text
 * back only if something changed.
 */
#include "SessionCookie.h"

namespace {
QString NameOf(const QString &item)
{
    return item.section(QLatin1Char('='), 0, 0);
}

bool IsSessionPair(const QString &piece)
{
    // Compared as sent: a piece with a blank before its name is not merged.
    const QString name = NameOf(piece);
    return name == QLatin1String("USERSESSIONID") || name == QLatin1String("PHPSESSID")
           || name == QLatin1String("acw_tc");
}
} // namespace

QStringList SessionCookie::Merge(const QString &setCookie, QString *cookieText)
{
    QStringList pieces;
    for (const QString &line : setCookie.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        pieces += line.split(QLatin1Char(';'));
    QStringList list;
    if (!cookieText->isEmpty())
        list = cookieText->split(QLatin1Char(';'));
    QStringList merged;
    // Attributes such as Path are pieces here too; IsSessionPair drops them by their name.
    for (const QString &piece : qAsConst(pieces)) {
        if (IsSessionPair(piece) && MergePair(&list, piece))
            merged.append(piece);
    }
    if (merged.isEmpty())
        return merged;
    QString text;
    for (const QString &item : qAsConst(list)) {
        // The closing semicolon of the old text leaves an empty item: "a=1;" with acw_tc=z added
        // is three items, and becomes "a=1;acw_tc=z;".
        if (!item.isEmpty())
            text += item + QLatin1Char(';');
    }
    *cookieText = text;
    return merged;
}

bool SessionCookie::MergePair(QStringList *list, const QString &piece)
{
    // A value that itself holds "=" gives more than two parts, so PHPSESSID=a=b is refused.
    const QStringList pair = piece.split(QLatin1Char('='));
    if (pair.size() != 2 || !IsSafe(pair[0]) || !IsSafe(pair[1]))
        return false;
    for (QString &item : *list) {
        if (NameOf(item) != pair[0])
            continue;
        const QStringList current = item.split(QLatin1Char('='));
        if (current.size() == 2 && current[1] != pair[1]) {
            item = piece;
            return true;
        }
        // The first item of that name decides: when its value is equal, or it is no plain pair, it
        // stays and nothing is appended.
        return false;
    }
    list->append(piece);
    return true;
}

bool SessionCookie::IsSafe(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(';') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QByteArray SessionCookie::Names(const QStringList &pairs)
{
    QStringList names;
    for (const QString &pair : pairs)
        names.append(pair.section(QLatin1Char('='), 0, 0).trimmed());
    return names.join(QLatin1Char(',')).toUtf8();
}
