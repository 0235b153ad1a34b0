#include "LocalNames.h"

#include "client/records/TransferCodes.h"

#include <QDir>
#include <QFile>

#include <climits>

namespace {
// Longest extension a shortened name keeps; a longer one is part of the name.
constexpr int kKeptExtensionBytes = 32;

// Cuts characters off the end until the text takes at most bytes; never
// inside a surrogate pair.
void CutToBytes(QString *text, int bytes)
{
    if (text->size() > bytes)
        text->truncate(bytes);
    while (!text->isEmpty() && LocalNames::Bytes(*text) > bytes) {
        int cut = text->size() - 1;
        if (cut > 0 && text->at(cut).isLowSurrogate() && text->at(cut - 1).isHighSurrogate())
            --cut;
        text->truncate(cut);
    }
    if (!text->isEmpty() && text->at(text->size() - 1).isHighSurrogate())
        text->chop(1);
}

bool IsForbidden(QChar c)
{
    // Every C0 control character and DEL: a terminal or a file list would
    // act on them.
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return true;
    switch (c.unicode()) {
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
        *name = QString(qMin(qMax(name->size(), 1), LocalNames::kMaxNameBytes), QLatin1Char('_'));
        return;
    }
    for (QChar &c : *name) {
        if (IsForbidden(c))
            c = QLatin1Char('_');
    }
    *name = LocalNames::Shortened(*name);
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

namespace LocalNames {
int Bytes(const QString &text)
{
    return QFile::encodeName(text).size();
}

QString Fit(QString base, const QString &tail)
{
    const int room = kMaxNameBytes - Bytes(tail);
    if (room <= 0) {
        QString whole = base + tail;
        CutToBytes(&whole, kMaxNameBytes);
        return whole;
    }
    CutToBytes(&base, room);
    return base + tail;
}

QString KeptExtension(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || Bytes(name.mid(dot)) > kKeptExtensionBytes)
        return QString();
    return name.mid(dot);
}

QString Shortened(const QString &name)
{
    if (Bytes(name) <= kMaxNameBytes)
        return name;
    const QString extension = KeptExtension(name);
    return Fit(name.left(name.size() - extension.size()), extension);
}
} // namespace LocalNames

bool LocalNames::FileFits(const QString &folder, const QString &name)
{
    const int folderBytes = Bytes(folder);
    return folderBytes + kBlockFileNameBytes < PATH_MAX && folderBytes + Bytes(name) < PATH_MAX;
}

QString LocalNames::PathTooLongMessage()
{
    return QStringLiteral("路径过长");
}
