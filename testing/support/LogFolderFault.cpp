/*
 * Supplies the data rows for a log folder fault and builds the chosen fault on disk. A test takes
 * its fault from a row and asks NeedsOrdinaryUser how to run the subject. Plant returns false when
 * the fault could not be put in place.
 */
#include "LogFolderFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {
bool MakeReadableByAll(const QString &folder)
{
    const QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                         | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                         | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                         | QFileDevice::ExeOther;
    return QDir().mkpath(folder) && QFile::setPermissions(folder, all);
}
} // namespace

void LogFolderFault::AddRows()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("the log folder is a plain file") << Fault::PlainFile;
    QTest::newRow("the log folder is another user's, read-only") << Fault::ReadOnly;
    QTest::newRow("the log folder cannot be made in another user's") << Fault::CannotBeMade;
}

bool LogFolderFault::NeedsOrdinaryUser(Fault fault)
{
    return fault != Fault::PlainFile;
}

bool LogFolderFault::Plant(const QString &folder, Fault fault)
{
    // The parent lookups below need the trailing slash gone: QFileInfo::path gives "/h/logs" for
    // "/h/logs/", but "/h" for "/h/logs".
    const QString path = QDir::cleanPath(folder);
    switch (fault) {
    case Fault::PlainFile: {
        // Opening for writing is enough to create the empty file under the folder's name.
        QFile file(path);
        return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly);
    }
    case Fault::ReadOnly:
        return MakeReadableByAll(path);
    case Fault::CannotBeMade:
        // Only the parent is made; a folder already at the path fails the call, since this fault
        // needs it absent.
        return MakeReadableByAll(QFileInfo(path).path()) && !QFileInfo::exists(path);
    }
    return false;
}
