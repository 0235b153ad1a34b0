#pragma once

#include "testing/fakeservice/FakePlay.h"
#include "testing/fakeservice/FakeService.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>

// The fake service as the video player meets it: the play, subtitle,
// history, transcoding, file and upload-broker routes with the real codec,
// reached as the HTTP proxy, and a signed-in account whose login the
// player's state holder holds. The player's settings carry the stand-in play
// keys the fake knows.
class FakePlayerApi
{
public:
    static constexpr qint64 kUserId = 10001;

    FakePlayerApi();
    ~FakePlayerApi();

    bool IsRunning() const { return m_running; }
    FakeService &Service() { return *m_service; }
    FakePlay &Play() { return *m_play; }

    // Answers a route of the API host with a fixed reply (a fixture).
    void
    Answer(const QString &method, const QByteArray &path, const QByteArray &body, int status = 200);
    QList<FakeRequest> RequestsTo(const QString &method, const QByteArray &path) const;

    qint64 AddFolder(const QString &name, qint64 parentId = 0);
    qint64 AddFile(const QString &name,
                   const QByteArray &content,
                   qint64 parentId = 0,
                   const QVariantMap &fields = {});
    // How the service plays the file.
    void SetVideo(qint64 fileId, const FakeVideo &video);
    QString PickCode(qint64 entryId);
    QString Sha1(qint64 entryId);
    FakePlayerRecord PlayerRecord();

private:
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<FakePlay> m_play;
    bool m_running = false;
};
