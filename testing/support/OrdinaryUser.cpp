/*
 * Lets a root test prepare files for an unprivileged user and run programs as that user. A row
 * takes a folder from TempPath, fills it, hands it over with Give and launches its subject with
 * Start. RunRow instead repeats the whole row in a child through RowChild, passing Start as the
 * way to launch it, and IsChild tells that child apart by its user id.
 */
#include "OrdinaryUser.h"

#include "RowChild.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A file gone since the walk listed it (a fixture's file replaced whole
// meanwhile) is no file to give: only a refused change fails.
bool Own(const QString &path, bool mayVanish)
{
    // lchown changes a symbolic link itself, so a link inside the tree never hands over a target
    // outside it.
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), OrdinaryUser::kId, OrdinaryUser::kId) == 0
           || (mayVanish && errno == ENOENT);
}

// Whether the ordinary user may search every folder from the root down to path.
bool Passable(const QString &path)
{
    QString folder = QDir(path).absolutePath();
    while (true) {
        struct stat info;
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
            return false;
        // Any one of the three search bits is enough: a 0755 folder passes through the bit for
        // others, while root's own 0700 folder passes none.
        const bool passes = (info.st_mode & S_IXOTH)
                            || (info.st_uid == OrdinaryUser::kId && (info.st_mode & S_IXUSR))
                            || (info.st_gid == OrdinaryUser::kId && (info.st_mode & S_IXGRP));
        if (!passes)
            return false;
        if (folder == QDir::rootPath())
            return true;
        // Climbs to the parent; one closed folder on the way blocks everything below it, so the
        // walk goes on up to the root.
        folder = QFileInfo(folder).path();
    }
}
} // namespace

bool OrdinaryUser::Available()
{
    return ::geteuid() == 0;
}

bool OrdinaryUser::Give(const QString &path)
{
    bool ok = Own(path, false);
    QDirIterator it(path,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Own stands first in the condition, so the remaining entries are still handed over after one
    // has failed.
    while (it.hasNext())
        ok = Own(it.next(), true) && ok;
    return ok;
}

QString OrdinaryUser::TempPath()
{
    for (const QString &folder :
         {QDir::tempPath(), QStringLiteral("/tmp"), QCoreApplication::applicationDirPath()}) {
        if (Passable(folder))
            return folder;
    }
    // No candidate can be passed; the usual folder is returned all the same, so a result is no
    // proof of access.
    return QDir::tempPath();
}

void OrdinaryUser::Start(QProcess &process, const QString &program, const QStringList &arguments)
{
    const QString id = QString::number(kId);
    // setpriv replaces itself with the program, so the QProcess handles the program directly.
    // Clearing the groups drops root's extra group rights, and "--" keeps the program's arguments
    // from being read as setpriv's.
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=") + id,
                              QStringLiteral("--regid=") + id,
                              QStringLiteral("--clear-groups"),
                              QStringLiteral("--"),
                              program}
                      + arguments);
}

void OrdinaryUser::StartIf(bool ordinary,
                           QProcess &process,
                           const QString &program,
                           const QStringList &arguments)
{
    if (ordinary)
        Start(process, program, arguments);
    else
        process.start(program, arguments);
}

bool OrdinaryUser::IsChild()
{
    return RowChild::IsChild() && ::geteuid() == kId;
}

bool OrdinaryUser::RunRow(const QProcessEnvironment &extra, int timeoutMs)
{
    return RowChild::Run(extra, timeoutMs, Start);
}
