#pragma once

#include "common/CompanionPrograms.h"
#include "common/CompanionRecords.h"
#include "common/RecordAssembler.h"

#include <QJsonObject>
#include <QObject>

#include <functional>

class QLocalSocket;
class QTimer;

// Plays the main client's end of one companion's channel: connects to the
// program's server, writes records and JSON documents in any chunking, serves
// a list a chunk of up to 1,000 entries at a time, and keeps what comes back.
class FakeMain : public QObject
{
    Q_OBJECT
public:
    explicit FakeMain(CompanionProgram program, QObject *parent = nullptr);
    ~FakeMain() override;

    // Tries every 50 ms until the program listens; connected() tells when.
    void Connect();
    void Disconnect();
    bool IsConnected() const;

    // Every later message goes out in writes of these sizes, the last size
    // repeating; empty (the default) writes each message at once.
    void SetChunking(const QList<int> &sizes);
    // Writes the bytes as they are, in the chunking: joined or partial records.
    void SendRaw(const QByteArray &bytes);

    // The first record carries the header's first-chunk flag; each
    // CMD_READ_COMPLETED naming the folder brings the next chunk, flagged 0.
    void SendPlayerList(const PlayerListInfo &header, const QList<PlayerFileInfo> &entries);
    void SendPhotoList(const PhotoListInfo &header, const QList<PhotoFileInfo> &entries);
    void SendDocument(const DocViewerInfo &record);
    // "EXIT" in the program's own record, or {"exit": true} to the message client.
    void SendExit(const QString &userId);
    void SendJson(const QJsonObject &document);

    // List records written so far, and whether the last chunk has gone out.
    int ListRecordsSent() const { return m_listRecords; }
    bool ListFinished() const { return m_listSent >= m_listTotal; }
    QList<SubAppInfo> Replies() const { return m_replies; }
    QList<QJsonObject> Documents() const { return m_documents; }

signals:
    void connected();
    void disconnected();
    void replyReceived(const SubAppInfo &reply);
    void documentReceived(const QJsonObject &document);

private:
    void TryConnect();
    void OnReadyRead();
    void OnReply(const SubAppInfo &reply);
    // Builds the record of the entries from the given index on.
    using ChunkBuilder = std::function<QByteArray(int from, bool first)>;
    void StartList(const QString &folderId, int total, ChunkBuilder builder);
    void SendNextChunk(bool first);

    CompanionProgram m_program;
    QLocalSocket *m_socket;
    QTimer *m_retry;
    RecordAssembler m_assembler;
    QList<int> m_chunking;
    QList<SubAppInfo> m_replies;
    QList<QJsonObject> m_documents;
    QString m_listFolder;
    ChunkBuilder m_builder;
    int m_listTotal = 0;
    int m_listSent = 0;
    int m_listRecords = 0;
};
