#include "FakeCompanion.h"

#include "FakeCompanionFiles.h"
#include "common/Communication.h"
#include "common/CompanionRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace {
constexpr int kPollMs = 20;
// How long a slow end takes after the lock was let go.
constexpr int kSlowEndMs = 500;

RecordAssembler AssemblerFor(CompanionProgram program)
{
    switch (program) {
    case CompanionProgram::Player:
    case CompanionProgram::Music:
        return RecordAssembler(PlayerListInfo::kSize, false);
    case CompanionProgram::Photo:
        return RecordAssembler(PhotoListInfo::kSize, false);
    case CompanionProgram::DocViewer:
        return RecordAssembler(DocViewerInfo::kSize, false);
    case CompanionProgram::Support:
        break;
    }
    return RecordAssembler::ForJson();
}
} // namespace

FakeCompanion::FakeCompanion(CompanionProgram program, std::function<void()> letGo, QObject *parent)
    : QObject(parent)
    , m_program(program)
    , m_letGo(std::move(letGo))
    , m_channel(new Communication(this, CompanionInfoOf(program).appId))
    , m_assembler(AssemblerFor(program))
    , m_poll(new QTimer(this))
{
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &FakeCompanion::Poll);
}

bool FakeCompanion::Listen()
{
    QDir().mkpath(FakeCompanionFiles::InFolder(m_program));
    QDir().mkpath(FakeCompanionFiles::OutFolder(m_program));
    m_poll->start();
    return m_channel->Listen();
}

void FakeCompanion::onReadyRead(QByteArray chunk)
{
    const QDir out(FakeCompanionFiles::OutFolder(m_program));
    for (const QByteArray &message : m_assembler.Append(chunk)) {
        const QString name = QStringLiteral("%1").arg(++m_received, 8, 10, QLatin1Char('0'));
        QFile file(out.filePath(name + QStringLiteral(".part")));
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.write(message);
        file.close();
        QFile::rename(file.fileName(), out.filePath(name));
    }
}

void FakeCompanion::Poll()
{
    const QDir in(FakeCompanionFiles::InFolder(m_program));
    for (const QString &name : in.entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(QLatin1String(".part")))
            continue;
        QFile file(in.filePath(name));
        if (name == QLatin1String("quit")) {
            file.remove();
            QCoreApplication::quit();
            return;
        }
        if (name == QLatin1String("quit-slowly")) {
            file.remove();
            m_poll->stop();
            // As a program ends: its channel goes, then its lock, then the
            // process, a moment later.
            delete m_channel;
            m_channel = nullptr;
            m_letGo();
            QTimer::singleShot(kSlowEndMs, qApp, &QCoreApplication::quit);
            return;
        }
        // Kept until a client is there to take it: the other end can see its
        // connection before this end has taken it, and a write then is lost.
        if (!m_channel->HasClient() || !file.open(QIODevice::ReadOnly))
            continue;
        m_channel->Write(file.readAll());
        file.remove();
    }
}
