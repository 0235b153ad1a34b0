#include "LocalNames.h"

#include "client/records/TransferCodes.h"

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

// Qt leaves ".." at the root ("/.." stays); the file system takes it as the root itself.
QString ResolvedPath(const QString &absolutePath)
{
    QString path = QDir::cleanPath(absolutePath);
    while (path == QLatin1String("/..") || path.startsWith(QLatin1String("/../")))
        path.remove(0, 3);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

bool IsOnlyDotsAndBlanks(const QString &name)
{
    for (const QChar c : name) {
        if (c != QLatin1Char('.') && c != QLatin1Char(' '))
            return false;
    }
    return true;
}
} // namespace

void ValidFileName(int direction, QString *name)
{
    if (direction != TRANSFER_DOWNLOAD)
        return;
    if (IsOnlyDotsAndBlanks(*name)) {
        *name = QString(qMax(name->size(), 1), QLatin1Char('_'));
        return;
    }
    for (QChar &c : *name) {
        if (IsForbidden(c))
            c = QLatin1Char('_');
    }
}

bool IsPathInside(const QString &folder, const QString &path)
{
    // Relative texts are taken against the working folder, as the file system would.
    const QDir current = QDir::current();
    const QString base = ResolvedPath(current.absoluteFilePath(folder));
    const QString full = ResolvedPath(current.absoluteFilePath(path));
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return full.size() > prefix.size() && full.startsWith(prefix);
}
