// CNetPackageExtractDialog: the exchanges with the API host's extraction
// endpoints and the reading of their replies.
#include "CNetPackageExtractDialog.h"
#include "client/api/Requester.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {
const QString kUnreadable = QStringLiteral("解析接收接口失败！");
const QString kUnreadableRetry = QStringLiteral("解析接收接口失败！正在重新尝试！");

QString Url(const char *path)
{
    return ServiceHosts::Url(ServiceHosts::kApi, QLatin1String(path));
}

int Exchange(const QString &url, int method, const QString &body, QByteArray *reply)
{
    Requester::ApiCall call;
    call.url = url;
    call.method = method;
    call.body = body.toUtf8();
    return Requester::Send(call, reply);
}

// The reply's "data" when "state" is true; else false with the error text.
bool ReadReply(const QByteArray &reply,
               const char *handler,
               const QString &unreadable,
               QJsonObject *data,
               QString *error)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject()) {
        *error = unreadable;
        return false;
    }
    const QJsonObject object = document.object();
    if (!object.value(QStringLiteral("state")).toBool()) {
        *error = object.value(QStringLiteral("message")).toString();
        Logger::GetInstance()->Write(
            LOG_INFO, "%s:parse failed! error is %s", handler, qPrintable(*error));
        return false;
    }
    *data = object.value(QStringLiteral("data")).toObject();
    return true;
}

void LogNoAnswer(const char *request, const QByteArray &reply)
{
    Logger::GetInstance()->Write(LOG_DEBUG, "%s failed! out is %s!", request, reply.constData());
}
} // namespace

bool CNetPackageExtractDialog::GetExtractState()
{
    QByteArray reply;
    if (Exchange(Url("/pc/ufile/push_extract") + QStringLiteral("?pick_code=") + m_pickCode,
                 0,
                 QString(),
                 &reply)
        != 0) {
        m_message = QStringLiteral("网络异常，请刷新重试");
        return false;
    }
    QJsonObject data;
    if (!ReadReply(reply,
                   "CNetPackageExtractDialog::ParseGetExtractStateResp",
                   kUnreadable,
                   &data,
                   &m_message)) {
        return false;
    }
    const QJsonObject status = data.value(QStringLiteral("extract_status")).toObject();
    m_unzipStatus = status.value(QStringLiteral("unzip_status")).toInt();
    m_progress = status.value(QStringLiteral("progress")).toInt();
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "%s: status is %d",
                                 "CNetPackageExtractDialog::ParseGetExtractStateResp",
                                 m_unzipStatus);
    return true;
}

bool CNetPackageExtractDialog::PushExtract(const QString &secret)
{
    QString body = QStringLiteral("pick_code=") + m_pickCode;
    if (!secret.isEmpty())
        body += QStringLiteral("&secret=") + QString::fromLatin1(QUrl::toPercentEncoding(secret));
    QByteArray reply;
    if (Exchange(Url("/pc/ufile/push_extract"), 1, body, &reply) != 0) {
        m_message = QStringLiteral("网络异常，请刷新重试");
        return false;
    }
    QJsonObject data;
    if (!ReadReply(reply,
                   "CNetPackageExtractDialog::ParsePostExtractStateResp",
                   kUnreadable,
                   &data,
                   &m_message)) {
        return false;
    }
    m_unzipStatus = data.value(QStringLiteral("unzip_status")).toInt();
    return true;
}

bool CNetPackageExtractDialog::StartFileExtract(const QString &body, int *code, QString *error)
{
    QByteArray reply;
    if (Exchange(Url("/pc/ufile/add_extract_file"), 1, body, &reply) != 0) {
        *error = QStringLiteral("网络异常");
        return false;
    }
    *code = QJsonDocument::fromJson(reply).object().value(QStringLiteral("code")).toInt();
    QJsonObject data;
    if (!ReadReply(reply,
                   "CNetPackageExtractDialog::ParsePostFileExtractResp",
                   kUnreadable,
                   &data,
                   error)) {
        return false;
    }
    m_extractId = data.value(QStringLiteral("extract_id")).toInt();
    return true;
}

bool CNetPackageExtractDialog::GetFileExtractProgress(int *percent, QString *error)
{
    QByteArray reply;
    if (Exchange(Url("/pc/ufile/add_extract_file")
                     + QStringLiteral("?extract_id=%1").arg(m_extractId),
                 0,
                 QString(),
                 &reply)
        != 0) {
        *error = QStringLiteral("网络异常，正在重新尝试");
        LogNoAnswer("CNetPackageExtractDialog::GetFileExtractProgress", reply);
        return false;
    }
    QJsonObject data;
    if (!ReadReply(reply,
                   "CNetPackageExtractDialog::ParseGetFileExtractProgressResp",
                   kUnreadableRetry,
                   &data,
                   error)) {
        return false;
    }
    *percent = data.value(QStringLiteral("percent")).toInt();
    return true;
}

bool CNetPackageExtractDialog::CancelFileExtract(bool *cancelled, QString *error)
{
    QByteArray reply;
    if (Exchange(Url("/pc/ufile/cancel_extract_task"),
                 1,
                 QStringLiteral("extract_id=%1").arg(m_extractId),
                 &reply)
        != 0) {
        *error = QStringLiteral("网络异常，正在重新尝试！");
        LogNoAnswer("CNetPackageExtractDialog::CancelFileExtract", reply);
        return false;
    }
    QJsonObject data;
    if (!ReadReply(reply,
                   "CNetPackageExtractDialog::ParseCancelFileExtractResp",
                   kUnreadableRetry,
                   &data,
                   error)) {
        return false;
    }
    *cancelled = data.value(QStringLiteral("cancel_statue")).toBool();
    return true;
}
