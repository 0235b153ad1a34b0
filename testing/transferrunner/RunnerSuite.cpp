/*
 * Walks a folder tree, hidden files included, and collects bare file names that are a braced
 * 36-character hex-and-dash id ending in .tmp or .dat.
 */
#include "RunnerSuite.h"

#include <QDirIterator>
#include <QRegularExpression>

QStringList RunnerSuite::BlockFiles(const QString &folder)
{
    static const QRegularExpression generated(
        QStringLiteral("^\\{[0-9a-fA-F-]{36}\\}\\.(tmp|dat)$"));
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        if (generated.match(files.fileName()).hasMatch())
            found << files.fileName();
    }
    return found;
}
