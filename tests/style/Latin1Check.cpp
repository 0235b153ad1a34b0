/*
 * Turns a source tree into a list of readable faults: the paths below the root are collected
 * relative to it, each file's text goes to FindNonAsciiLatin1, and each misuse becomes one line of
 * text. Paths are joined to the root again only for opening, so reports do not depend on where the
 * tree lies. The file count belongs to the latest Run and is 0 before it.
 */
#include "Latin1Check.h"

#include "Latin1Texts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {
const QStringList kSourceFilters = {"*.h", "*.hpp", "*.c", "*.cc", "*.cpp"};
} // namespace

Latin1Check::Latin1Check(QString root)
    : m_root(QDir(root).absolutePath())
{}

QStringList Latin1Check::SourceFiles() const
{
    const QDir rootDir(m_root);
    QDirIterator it(m_root, kSourceFilters, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) {
        const QString relative = rootDir.relativeFilePath(it.next());
        // Build folders and hidden ones hold generated or foreign files.
        if (!relative.startsWith(QLatin1String("build")) && !relative.startsWith(QLatin1Char('.')))
            files.append(relative);
    }
    // QDirIterator promises no order; sorting keeps reports comparable between runs.
    files.sort();
    return files;
}

QStringList Latin1Check::Run() const
{
    QStringList faults;
    const QStringList files = SourceFiles();
    // Counts the files found, so one that cannot be opened is included.
    m_filesChecked = files.size();
    for (const QString &relative : files) {
        QFile file(m_root + QLatin1Char('/') + relative);
        if (!file.open(QIODevice::ReadOnly)) {
            faults.append(relative + QStringLiteral(": cannot be read"));
            continue;
        }
        const QString source = QString::fromUtf8(file.readAll());
        for (const Latin1Misuse &misuse : FindNonAsciiLatin1(source)) {
            faults.append(QStringLiteral("%1:%2: %3 holds text outside ASCII; use QStringLiteral")
                              .arg(relative)
                              .arg(misuse.line)
                              .arg(misuse.call));
        }
    }
    return faults;
}
