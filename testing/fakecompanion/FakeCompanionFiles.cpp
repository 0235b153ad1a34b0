#include "FakeCompanionFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
QString Base(CompanionProgram program)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime).filePath(QStringLiteral("fake-")
                                  + QLatin1String(CompanionInfoOf(program).name));
}

// One counter serves all programs and is not set back by Reset, so within a process later commands
// sort after earlier ones. The first file is 00000001.
int &Sequence()
{
    static int sequence = 0;
    return sequence;
}

void WriteCommand(CompanionProgram program, const QByteArray &bytes)
{
    QDir().mkpath(FakeCompanionFiles::InFolder(program));
    const QString name = QStringLiteral("%1").arg(++Sequence(), 8, 10, QLatin1Char('0'));
    // Written aside and renamed, so the stand-in never reads half a file.
    const QString part = QDir(FakeCompanionFiles::InFolder(program)).filePath(name + ".part");
    QFile file(part);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.close();
        QFile::rename(part, QDir(FakeCompanionFiles::InFolder(program)).filePath(name));
    }
}

// An empty command file whose name is the command.
void WriteMark(CompanionProgram program, const QString &name)
{
    QDir().mkpath(FakeCompanionFiles::InFolder(program));
    QFile(QDir(FakeCompanionFiles::InFolder(program)).filePath(name)).open(QIODevice::WriteOnly);
}
} // namespace

QString FakeCompanionFiles::ProgramPath()
{
    return QStringLiteral(VYN_FAKECOMPANION_PROGRAM);
}

QString FakeCompanionFiles::InFolder(CompanionProgram program)
{
    return Base(program) + QStringLiteral("/in");
}

QString FakeCompanionFiles::OutFolder(CompanionProgram program)
{
    return Base(program) + QStringLiteral("/out");
}

QString FakeCompanionFiles::LinkFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString folder = QDir(runtime).filePath(QStringLiteral("fake-companions"));
    QDir().mkpath(folder);
    for (CompanionProgram program : {CompanionProgram::Player,
                                     CompanionProgram::Music,
                                     CompanionProgram::Photo,
                                     CompanionProgram::DocViewer,
                                     CompanionProgram::Support}) {
        const QString link = QDir(folder).filePath(QLatin1String(CompanionInfoOf(program).name));
        // Links from an earlier call are kept, since making one over an existing name fails.
        if (!QFileInfo::exists(link))
            QFile::link(ProgramPath(), link);
    }
    return folder;
}

QProcess *FakeCompanionFiles::Start(CompanionProgram program, QObject *parent)
{
    auto *process = new QProcess(parent);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QDir(LinkFolder()).filePath(QLatin1String(CompanionInfoOf(program).name)),
                   QStringList());
    return process;
}

QList<QByteArray> FakeCompanionFiles::Received(CompanionProgram program)
{
    // The files are left in place, so each call returns the earlier messages again until Reset
    // removes them.
    QList<QByteArray> messages;
    const QDir out(OutFolder(program));
    for (const QString &name : out.entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(QLatin1String(".part")))
            continue;
        QFile file(out.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            messages.append(file.readAll());
    }
    return messages;
}

void FakeCompanionFiles::Reset(CompanionProgram program)
{
    QDir(OutFolder(program)).removeRecursively();
    QDir(InFolder(program)).removeRecursively();
}

void FakeCompanionFiles::Send(CompanionProgram program, const QByteArray &bytes)
{
    WriteCommand(program, bytes);
}

void FakeCompanionFiles::Quit(CompanionProgram program)
{
    WriteMark(program, QStringLiteral("quit"));
}

void FakeCompanionFiles::QuitSlowly(CompanionProgram program)
{
    WriteMark(program, QStringLiteral("quit-slowly"));
}
