/*
 * Makes cloud names usable as local file names and tests whether one path lies below another. Both
 * work on the text alone: no file is looked up, and symbolic links are not followed.
 */
#include "LocalNames.h"

#include <QDir>

namespace {
bool IsForbidden(QChar c)
{
    switch (c.unicode()) {
    case '\0':
    case '\n':
    case '\r':
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return false;
    }
}

// Also true for an empty name, which ValidFileName relies on to give it one "_".
bool IsOnlyDotsAndBlanks(const QString &name)
{
    for (const QChar c : name) {
        if (c != QLatin1Char('.') && c != QLatin1Char(' '))
            return false;
    }
    return true;
}
} // namespace

void LocalNames::ValidFileName(bool keep, QString *name)
{
    if (keep)
        return;
    if (IsOnlyDotsAndBlanks(*name)) {
        *name = QString(qMax(name->size(), 1), QLatin1Char('_'));
        return;
    }
    // Characters are replaced one for one, so "a/b:c" becomes "a_b_c". Different names can become
    // equal: "a:b" and "a?b" both give "a_b".
    for (QChar &c : *name) {
        if (IsForbidden(c))
            c = QLatin1Char('_');
    }
}

bool LocalNames::IsPathInside(const QString &folder, const QString &path)
{
    // Relative texts are taken against the working folder, as the file system would.
    const QDir current = QDir::current();
    const QString base = QDir::cleanPath(current.absoluteFilePath(folder));
    const QString full = QDir::cleanPath(current.absoluteFilePath(path));
    // The closing "/" keeps "/a/bc" from passing as inside "/a/b". A root such as "/" already has
    // it.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return full.size() > prefix.size() && full.startsWith(prefix);
}
