#include "OrdinaryUser.h"

#include "RowChild.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace {
bool Own(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), OrdinaryUser::kId, OrdinaryUser::kId) == 0;
}
} // namespace

bool OrdinaryUser::Available()
{
    return ::geteuid() == 0;
}

bool OrdinaryUser::Give(const QString &path)
{
    bool ok = Own(path);
    QDirIterator it(path,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = Own(it.next()) && ok;
    return ok;
}

void OrdinaryUser::Start(QProcess &process, const QString &program, const QStringList &arguments)
{
    const QString id = QString::number(kId);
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
