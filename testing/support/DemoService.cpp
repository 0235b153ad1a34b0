/*
 * Runs the demo service as a child process and questions it over HTTP as the demo account. Start
 * launches the program, reads its address and goes on to Attach, which loads the session cookie;
 * one of the two must have succeeded before any query. The queries all pass through Send, which
 * uses the address as proxy, adds the cookie and blocks until the reply or a time limit. A failed
 * or late reply becomes an empty JSON object, so the readers above it return empty or false
 * results.
 */
#include "DemoService.h"

#include "TestHome.h"
#include "common/ServiceHosts.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {
// Bounds both the wait for the service's first output and the wait for each reply.
constexpr int kWaitMs = 20000;
// The demo account, whose drive the service builds.
const QString kUserId = QStringLiteral("10001");
} // namespace

DemoService::~DemoService()
{
    Stop();
}

void DemoService::Stop()
{
    // Does nothing for a process that is not running, so the destructor may follow an explicit
    // Stop.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // The program gets five seconds to end by itself before it is killed; the second wait lets
        // the killed process be collected.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool DemoService::Start(const QString &program, const QString &folder, const QStringList &extra)
{
    const QString sessionFile = folder + QStringLiteral("/demo-session");
    // A file, so that a failed test can still tell what the client asked.
    m_requestLog = folder + QStringLiteral("/demo-requests");
    // Appending keeps the lines of an earlier start in the same folder. The redirection must be
    // set before the start to take effect.
    m_process.setStandardErrorFile(m_requestLog, QIODevice::Append);
    m_process.start(program, QStringList{"--demo", "--session-file", sessionFile} + extra);
    // Fails when the program cannot be run, ends without output or stays silent for the whole
    // wait.
    if (!m_process.waitForStarted() || !m_process.waitForReadyRead(kWaitMs))
        return false;
    const QString line = QString::fromLatin1(m_process.readLine()).trimmed();
    if (!line.startsWith(QLatin1String("listening ")))
        return false;
    return Attach(QStringLiteral("http://") + line.section(QLatin1Char(' '), 1), sessionFile);
}

bool DemoService::Attach(const QString &proxy, const QString &sessionFile)
{
    // The proxy is kept even if the session file then turns out to be unreadable or empty.
    m_proxy = proxy;
    QFile session(sessionFile);
    if (!session.open(QIODevice::ReadOnly))
        return false;
    // Trimming drops a final line break, which has no place in a header value.
    m_cookie = session.readAll().trimmed();
    return !m_cookie.isEmpty();
}

QStringList DemoService::Answered() const
{
    QFile log(m_requestLog);
    // The log's path is set by Start alone, so an object that was only attached has no answers to
    // show.
    if (m_requestLog.isEmpty() || !log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QProcessEnvironment DemoService::ClientEnvironment(const QString &runtimeDir) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", TestHome::Path());
    // A temporary folder apart from the runtime folder, as on a desktop: a
    // program that looked for a lock in the wrong one would not find it.
    const QString temporary = runtimeDir + QStringLiteral("/tmp");
    QDir().mkpath(temporary);
    env.insert("TMPDIR", temporary);
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    env.insert("http_proxy", m_proxy);
    // Replaces an inherited list, whose hosts would bypass the proxy and so the service.
    env.insert("no_proxy", QString());
    // Drops an inherited platform choice, so that the client picks its own, unlike the offscreen
    // runs of ClientProcess.
    env.remove("QT_QPA_PLATFORM");
    return env;
}

QJsonObject DemoService::Get(const QString &pathAndQuery)
{
    // The byte array is null and not merely empty: Send tests isNull, so an empty but non-null
    // form would be posted.
    return Send(pathAndQuery, QByteArray());
}

// A GET without a form, else a POST of it.
QJsonObject DemoService::Send(const QString &pathAndQuery, const QByteArray &form)
{
    const QUrl proxy(m_proxy);
    QNetworkAccessManager manager;
    // Set on this manager only, so the test process's application proxy stays as it is.
    manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host(), quint16(proxy.port())));
    QNetworkRequest request(QUrl(ServiceHosts::Url(ServiceHosts::kApi, pathAndQuery)));
    request.setRawHeader("Cookie", m_cookie);
    QNetworkReply *reply = nullptr;
    if (form.isNull()) {
        reply = manager.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArray("application/x-www-form-urlencoded"));
        reply = manager.post(request, form);
    }
    // A nested loop makes the call synchronous. It ends at the reply or at the timer, whichever
    // comes first, and other events of this thread run meanwhile.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    // After a timeout the reply is unfinished and its partial body is not used.
    const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
    reply->abort();
    delete reply;
    // A body that is not a JSON object also gives an empty one, in which "state" reads as false.
    return QJsonDocument::fromJson(body).object();
}

namespace {
// A drive listing's or a share's item; both name the fields alike.
DemoService::Entry EntryOf(const QJsonObject &item)
{
    // The values follow the order of Entry's fields. An "fc" of "0" marks a folder. The size goes
    // through a variant, so 2048 and "2048" both give 2048.
    return {item.value(QStringLiteral("fid")).toString(),
            item.value(QStringLiteral("fn")).toString(),
            item.value(QStringLiteral("fc")).toString() == QLatin1String("0"),
            item.value(QStringLiteral("pc")).toString(),
            item.value(QStringLiteral("fs")).toVariant().toLongLong(),
            item.value(QStringLiteral("sha1")).toString()};
}
} // namespace

bool DemoService::Entries(const QString &folderId, QList<Entry> *entries)
{
    // Cleared before the request, so that a failure leaves no entries of an earlier call.
    entries->clear();
    const QJsonObject reply
        = Get(QStringLiteral("/pc/ufile/files?user_id=%1&cid=%2&offset=0&limit=1000")
                  .arg(kUserId, folderId));
    // A missing "state" counts as a refusal too.
    if (!reply.value(QStringLiteral("state")).toBool())
        return false;
    for (const QJsonValue &value : reply.value(QStringLiteral("data")).toArray())
        entries->append(EntryOf(value.toObject()));
    return true;
}

bool DemoService::SharedEntries(const QString &shareCode,
                                const QString &receiveCode,
                                const QString &folderId,
                                QList<Entry> *entries)
{
    entries->clear();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("share_code"), shareCode);
    query.addQueryItem(QStringLiteral("receive_code"), receiveCode);
    query.addQueryItem(QStringLiteral("cid"), folderId);
    query.addQueryItem(QStringLiteral("offset"), QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("1000"));
    const QJsonObject reply
        = Get(QStringLiteral("/pc/share/snap?") + query.query(QUrl::FullyEncoded));
    if (!reply.value(QStringLiteral("state")).toBool())
        return false;
    // The items lie one level deeper than in a drive listing: in "list" inside "data", where
    // Entries finds "data" itself to be the array.
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    for (const QJsonValue &value : data.value(QStringLiteral("list")).toArray())
        entries->append(EntryOf(value.toObject()));
    return true;
}

DemoService::Entry DemoService::Find(const QString &folderId, const QString &name)
{
    QList<Entry> entries;
    // The result is not checked: a failed listing leaves the list empty and ends like a name that
    // is not there. Of several entries with the name, the first is returned.
    Entries(folderId, &entries);
    for (const Entry &entry : qAsConst(entries)) {
        if (entry.name == name)
            return entry;
    }
    return Entry();
}

QString DemoService::MakeFolder(const QString &parentId, const QString &name)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("user_id"), kUserId);
    form.addQueryItem(QStringLiteral("pid"), parentId);
    form.addQueryItem(QStringLiteral("name"), name);
    // Encoding keeps the form's parts apart and the name whole; "my files" is sent as
    // "my%20files".
    const QJsonObject reply
        = Send(QStringLiteral("/pc/folder/update"), form.query(QUrl::FullyEncoded).toUtf8());
    // Any missing step of this chain yields an empty value, so a refusal ends as an empty id.
    return reply.value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("category_id"))
        .toString();
}

QStringList DemoService::RecycledIds()
{
    QStringList ids;
    const QJsonObject reply
        = Get(QStringLiteral("/pc/rb?user_id=%1&offset=0&limit=1000").arg(kUserId));
    // A failed request looks the same here as an empty bin.
    for (const QJsonValue &value : reply.value(QStringLiteral("data")).toArray())
        ids.append(value.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

QList<QJsonObject> DemoService::Labels()
{
    QList<QJsonObject> labels;
    const QJsonObject reply = Get(QStringLiteral("/pc/label/list?offset=0&limit=1000"));
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    for (const QJsonValue &value : data.value(QStringLiteral("list")).toArray())
        labels.append(value.toObject());
    return labels;
}

QList<QJsonObject> DemoService::Shares()
{
    QList<QJsonObject> shares;
    const QJsonObject reply
        = Get(QStringLiteral("/pc/share/slist?user_id=%1&offset=0&limit=1000").arg(kUserId));
    // This route has "list" at the top of the reply, not inside "data" as for the labels.
    for (const QJsonValue &value : reply.value(QStringLiteral("list")).toArray())
        shares.append(value.toObject());
    return shares;
}

int DemoService::WatchedSeconds(const QString &pickCode)
{
    const QJsonObject reply
        = Get(QStringLiteral("/pc/history?user_id=%1&action=get_one&pick_code=%2")
                  .arg(kUserId, pickCode));
    // The default of -1 applies when the field is missing or no number, which keeps it apart from
    // a reported position of 0.
    return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("time")).toInt(-1);
}

bool DemoService::ShareAgreementAccepted()
{
    // Here "state" is the answer itself, so false can also mean that no reply came.
    return Get(QStringLiteral("/pc/user/allow_protocol?action=pubshare"))
        .value(QStringLiteral("state"))
        .toBool();
}
