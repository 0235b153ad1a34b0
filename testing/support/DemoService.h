#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The demo service as ./scripts/run-demo starts it (the program
// vyn-fakeservice with --demo), for tests that run the built client against
// it, and a reader of the demo account's drive through the service's own
// routes, with the session the service writes for that account.
class DemoService
{
public:
    struct Entry
    {
        QString id;
        QString name;
        bool folder = false;
        QString pickCode;
        qint64 size = 0;
        QString sha1;
    };

    DemoService() = default;
    ~DemoService();
    DemoService(const DemoService &) = delete;
    DemoService &operator=(const DemoService &) = delete;

    // Starts the program; its session file goes into the folder. After Stop,
    // a new start is a fresh service that knows none of the old sessions.
    // Extra arguments go to the program, as ./scripts/run-demo passes its switches.
    bool Start(const QString &program, const QString &folder, const QStringList &extra = {});
    void Stop();
    // Reads a service another process started, with the session it wrote.
    bool Attach(const QString &proxy, const QString &sessionFile);
    // "http://127.0.0.1:PORT": what a client takes as its HTTP proxy.
    QString Proxy() const { return m_proxy; }
    // The environment of a client program in the test home, pointed at the service.
    QProcessEnvironment ClientEnvironment(const QString &runtimeDir) const;

    // The folder's entries in the order the client lists them by default;
    // false when the service did not answer.
    bool Entries(const QString &folderId, QList<Entry> *entries);
    // The entry of that name in the folder; its id is empty when there is none.
    Entry Find(const QString &folderId, const QString &name);
    // Makes a folder as the client does; its id, empty when refused.
    QString MakeFolder(const QString &parentId, const QString &name);
    // The ids of the items in the recycle bin.
    QStringList RecycledIds();
    // The account's labels as the service lists them.
    QList<QJsonObject> Labels();
    // A share's top level (folderId "0") or one of its folders as the account
    // opening it with the access code sees it; false when the service refused.
    bool SharedEntries(const QString &shareCode,
                       const QString &receiveCode,
                       const QString &folderId,
                       QList<Entry> *entries);
    // The account's own shares as its my-shares list reads them, newest first.
    QList<QJsonObject> Shares();
    // Whether the service has recorded the account's consent to the share agreement.
    bool ShareAgreementAccepted();
    // The position the video player last reported for the file, in seconds;
    // -1 when it reported none.
    int WatchedSeconds(const QString &pickCode);
    // The requests the service answered so far, a line each: method, host and
    // path, the names of the parameters, the reply's status and size.
    QStringList Answered() const;

private:
    QJsonObject Get(const QString &pathAndQuery);
    QJsonObject Send(const QString &pathAndQuery, const QByteArray &form);

    QProcess m_process;
    QString m_requestLog;
    QString m_proxy;
    QByteArray m_cookie;
};
