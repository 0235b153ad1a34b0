#pragma once

#include "testing/fakeservice/FakeCloud.h"

#include <QByteArray>
#include <QMap>
#include <QNetworkProxy>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The whole fake cloud as the video player meets it: reached as the HTTP
// proxy with the real codec, and a signed-in account whose login the
// player's state holder holds. The player's settings carry the stand-in play
// keys the fake is told to take. It restores what it changed when it goes.
class FakePlayerApi
{
public:
    static constexpr qint64 kUserId = 10001;

    FakePlayerApi();
    ~FakePlayerApi();

    bool IsRunning() const { return m_running; }
    FakeService &Service() { return m_cloud.Service(); }
    FakePlay &Play() { return m_cloud.Play(); }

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
    struct Saved
    {
        QNetworkProxy proxy;
        QVariant keyA;
        QVariant keyB;
        QMap<QString, QString> cookies;
        QString userId;
        QString clientVersion;
    };
    static Saved Save();
    static void Restore(const Saved &saved);

    Saved m_saved;
    FakeCloud m_cloud;
    bool m_running = false;
};
