/*
 * Drives one local socket as the main side of a companion channel. SendRaw is the single way out:
 * lists, documents, exits and JSON are encoded first and cut into writes there. Arriving bytes
 * pass through the assembler, and a whole message becomes a JSON document or a decoded reply,
 * depending on the program. Lists are pulled by those replies: StartList stores a builder and
 * sends one chunk, and a matching read-completed reply brings the next. One list is current at a
 * time; starting another replaces it.
 */
#include "FakeMain.h"

#include "common/LockFiles.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int kRetryMs = 50;

RecordAssembler AssemblerFor(CompanionProgram program)
{
    if (program == CompanionProgram::Support)
        return RecordAssembler::ForJson();
    return RecordAssembler(SubAppInfo::kSize, false);
}
} // namespace

FakeMain::FakeMain(CompanionProgram program, QObject *parent)
    : QObject(parent)
    , m_program(program)
    , m_socket(new QLocalSocket(this))
    , m_retry(new QTimer(this))
    , m_assembler(AssemblerFor(program))
{
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, &FakeMain::TryConnect);
    connect(m_socket, &QLocalSocket::connected, this, [this] {
        m_retry->stop();
        emit connected();
    });
    // Bytes of an unfinished message must not be joined to the first bytes of a later connection.
    // The retry timer stays off, so reconnecting takes another Connect().
    connect(m_socket, &QLocalSocket::disconnected, this, [this] {
        m_assembler.Clear();
        emit disconnected();
    });
    connect(m_socket, &QLocalSocket::readyRead, this, &FakeMain::OnReadyRead);
}

FakeMain::~FakeMain() = default;

void FakeMain::Connect()
{
    TryConnect();
    if (!IsConnected())
        m_retry->start();
}

void FakeMain::TryConnect()
{
    // The timer may tick while an attempt is still pending; only an idle socket starts a new one.
    if (m_socket->state() != QLocalSocket::UnconnectedState)
        return;
    m_socket->connectToServer(LocalServerPath(CompanionInfoOf(m_program).appId));
}

void FakeMain::Disconnect()
{
    // The timer stops first, or its next tick would connect again.
    m_retry->stop();
    m_socket->disconnectFromServer();
}

bool FakeMain::IsConnected() const
{
    return m_socket->state() == QLocalSocket::ConnectedState;
}

void FakeMain::SetChunking(const QList<int> &sizes)
{
    m_chunking = sizes;
}

void FakeMain::SendRaw(const QByteArray &bytes)
{
    int at = 0;
    // With sizes {3, 5}, 12 bytes go out as 3, 5 and 4: the last size repeats and mid() clips the
    // final piece. The sizes start over with each message.
    for (int piece = 0; at < bytes.size(); ++piece) {
        int size = int(bytes.size()) - at;
        if (!m_chunking.isEmpty())
            size = std::max(1, m_chunking.value(piece, m_chunking.last()));
        m_socket->write(bytes.mid(at, size));
        m_socket->flush();
        at += size;
    }
}

void FakeMain::SendPlayerList(const PlayerListInfo &header, const QList<PlayerFileInfo> &entries)
{
    // The builder keeps copies of the header and entries, because later chunks are built after
    // this call has returned.
    StartList(header.folderId, int(entries.size()), [header, entries](int from, bool first) {
        PlayerListInfo record = header;
        record.firstChunk = first ? header.firstChunk : 0;
        record.entries = entries.mid(from, MAX_COM_NUM);
        return record.Encode();
    });
}

void FakeMain::SendPhotoList(const PhotoListInfo &header, const QList<PhotoFileInfo> &entries)
{
    StartList(header.folderId, int(entries.size()), [header, entries](int from, bool first) {
        PhotoListInfo record = header;
        record.firstChunk = first ? header.firstChunk : 0;
        record.entries = entries.mid(from, MAX_COM_NUM);
        return record.Encode();
    });
}

void FakeMain::StartList(const QString &folderId, int total, ChunkBuilder builder)
{
    m_listFolder = folderId;
    m_builder = std::move(builder);
    m_listTotal = total;
    m_listSent = 0;
    // An empty list still sends one record, without entries.
    SendNextChunk(true);
}

void FakeMain::SendNextChunk(bool first)
{
    SendRaw(m_builder(m_listSent, first));
    // Counts across lists: StartList does not reset it.
    ++m_listRecords;
    // For 2,500 entries in chunks of 1,000 this goes 1,000, 2,000, 2,500; the cap makes
    // ListFinished() true after the short chunk.
    m_listSent = std::min(m_listTotal, m_listSent + MAX_COM_NUM);
}

void FakeMain::SendDocument(const DocViewerInfo &record)
{
    SendRaw(record.Encode());
}

void FakeMain::SendExit(const QString &userId)
{
    switch (m_program) {
    case CompanionProgram::Player:
    case CompanionProgram::Music:
        SendRaw(PlayerListInfo::Exit(userId).Encode());
        break;
    case CompanionProgram::Photo:
        SendRaw(PhotoListInfo::Exit(userId).Encode());
        break;
    case CompanionProgram::DocViewer:
        SendRaw(DocViewerInfo::Exit(userId).Encode());
        break;
    case CompanionProgram::Support:
        SendJson(QJsonObject{{QStringLiteral("exit"), true}});
        break;
    }
}

void FakeMain::SendJson(const QJsonObject &document)
{
    SendRaw(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

void FakeMain::OnReadyRead()
{
    // One read can complete several messages or none; the assembler keeps the remainder.
    for (const QByteArray &message : m_assembler.Append(m_socket->readAll())) {
        if (m_program == CompanionProgram::Support) {
            const QJsonObject document = QJsonDocument::fromJson(message).object();
            m_documents.append(document);
            emit documentReceived(document);
            continue;
        }
        SubAppInfo reply;
        if (SubAppInfo::Decode(message, &reply))
            OnReply(reply);
    }
}

void FakeMain::OnReply(const SubAppInfo &reply)
{
    m_replies.append(reply);
    // As the main client: the next chunk only while the list is still the current one.
    if (reply.command == CMD_READ_COMPLETED && reply.textA == m_listFolder && !ListFinished())
        SendNextChunk(false);
    // Emitted after the next chunk is written, so a slot that compares its reply count with
    // ListRecordsSent() already sees that chunk counted.
    emit replyReceived(reply);
}
