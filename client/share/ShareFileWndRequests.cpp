// ShareFileWnd: making or renewing the share, reading its details and
// applying the changes the user makes in the dialog.
#include "ShareFileWnd.h"
#include "client/api/CRequestHttps.h"
#include "client/api/Requester.h"
#include "client/api/RequesterHelpers.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QButtonGroup>
#include <QJsonDocument>
#include <QLabel>
#include <QRadioButton>

namespace {
const QString kNoAnswer = QStringLiteral("网络异常，请刷新重试");

QString ApiUrl(const QString &path)
{
    return ServiceHosts::Url(ServiceHosts::kApi, path);
}

// Reads a reply object; false with the parser's words when it is no JSON.
bool ReadObject(const QByteArray &reply, QJsonObject *object, QString *parseError)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError) {
        *parseError = error.errorString();
        return false;
    }
    *object = document.object();
    return true;
}

// A refusal without words must still read as a failure to the callers.
QString RefusalText(const QJsonObject &reply)
{
    const QString text = reply.value(QStringLiteral("error")).toString();
    return text.isEmpty() ? kNoAnswer : text;
}
} // namespace

int ShareFileWnd::Exchange(int method,
                           const QString &url,
                           const QString &body,
                           QByteArray *reply) const
{
    HttpRequestInfo info;
    info.url = url;
    info.method = method;
    info.headers = m_headers;
    info.body = body.toLatin1();
    info.out = reply;
    info.encodeBodyAsData = false;
    info.rewriteUrl = true;
    info.ecAllowed = true;
    info.useTimeout = true;
    CRequestHttps http;
    return http.Request(info);
}

void ShareFileWnd::SetShareFiles(QString ids,
                                 QMap<QString, QString> headers,
                                 QString userId,
                                 QString *errorText,
                                 bool renew,
                                 bool refreshSize)
{
    m_ids = ids;
    m_headers = headers;
    m_userId = userId;
    errorText->clear();
    if (renew) {
        Reshare(errorText);
        return;
    }
    SendShare(errorText);
    if (refreshSize && errorText->isEmpty())
        RefreshTotalSize();
}

void ShareFileWnd::ReadShareReply(int result,
                                  const QByteArray &reply,
                                  QString *errorText,
                                  bool renewing)
{
    if (result != 0) {
        *errorText = kNoAnswer;
        return;
    }
    QJsonObject object;
    if (!ReadObject(reply, &object, errorText))
        return;
    if (RequesterHelpers::StateIsTrue(object))
        FillShareInfo(object.value(QStringLiteral("data")).toObject(), renewing);
    else
        *errorText = RefusalText(object);
}

void ShareFileWnd::SendShare(QString *errorText)
{
    const QString body
        = Requester::FormText({{QStringLiteral("user_id"), m_userId},
                               {QStringLiteral("file_ids"), m_ids},
                               {QStringLiteral("ignore_warn"), QStringLiteral("1")}});
    QByteArray reply;
    const int result = Exchange(1, ApiUrl(QStringLiteral("/pc/share/send")), body, &reply);
    ReadShareReply(result, reply, errorText, false);
}

void ShareFileWnd::Reshare(QString *errorText)
{
    const QString body
        = Requester::FormText({{QStringLiteral("user_id"), m_userId},
                               {QStringLiteral("share_code"), m_ids},
                               {QStringLiteral("ignore_warn"), QStringLiteral("1")}});
    QByteArray reply;
    if (Exchange(1, ApiUrl(QStringLiteral("/pc/share/reshare")), body, &reply) != 0) {
        *errorText = kNoAnswer;
        return;
    }
    QJsonObject object;
    if (!ReadObject(reply, &object, errorText))
        return;
    if (!RequesterHelpers::StateIsTrue(object)) {
        *errorText = RefusalText(object);
        return;
    }
    m_shareCode = object.value(QStringLiteral("data"))
                      .toObject()
                      .value(QStringLiteral("share_code"))
                      .toString();
    // Without a code there is nothing to show: the callers would take the
    // empty text for success.
    if (m_shareCode.isEmpty()) {
        *errorText = kNoAnswer;
        return;
    }
    LoadShareInfo(errorText, true);
    if (errorText->isEmpty())
        m_radioBtn1->hide();
}

void ShareFileWnd::LoadShareInfo(QString *errorText, bool renewing)
{
    QByteArray reply;
    const QString url
        = ApiUrl(QStringLiteral("/pc/share/shareinfo?"))
          + QStringLiteral("share_code=%1").arg(RequesterHelpers::QueryValue(m_shareCode));
    const int result = Exchange(0, url, QString(), &reply);
    if (result != 0)
        Logger::GetInstance()->Write(LOG_ERROR, "request or parse failed, error return:%d", result);
    ReadShareReply(result, reply, errorText, renewing);
}

void ShareFileWnd::RefreshTotalSize()
{
    QByteArray reply;
    const QString url
        = ApiUrl(QStringLiteral("/pc/share/shareinfo?"))
          + QStringLiteral("share_code=%1").arg(RequesterHelpers::QueryValue(m_shareCode));
    if (Exchange(0, url, QString(), &reply) != 0)
        return;
    QJsonObject object;
    QString ignored;
    if (!ReadObject(reply, &object, &ignored) || !RequesterHelpers::StateIsTrue(object))
        return;
    const QJsonValue size
        = object.value(QStringLiteral("data")).toObject().value(QStringLiteral("total_size"));
    m_fSize->setText(FormatSizeText(RequesterHelpers::Size(size)));
}

bool ShareFileWnd::ApplyDuration()
{
    if (m_durations->buttons().isEmpty())
        return true;
    const QString body = Requester::FormText(
        {{QStringLiteral("share_code"), m_shareCode},
         {QStringLiteral("share_duration"), QString::number(CheckedDurationValue())}});
    QByteArray reply;
    if (Exchange(1, ApiUrl(QStringLiteral("/pc/share/updateshare")), body, &reply) != 0)
        return false;
    QJsonObject object;
    QString ignored;
    if (!ReadObject(reply, &object, &ignored) || !RequesterHelpers::StateIsTrue(object))
        return false;
    const QJsonObject share
        = object.value(QStringLiteral("data")).toObject().value(m_shareCode).toObject();
    if (share.contains(QStringLiteral("share_ex_time"))) {
        const qint64 expiry = RequesterHelpers::Size(share.value(QStringLiteral("share_ex_time")));
        if (expiry == -1) {
            SetExpiryRowHidden(true);
        } else {
            ShowExpiry(expiry);
            SetExpiryRowHidden(false);
        }
    }
    return true;
}

bool ShareFileWnd::ApplyReceiveCode(const QString &code, QString *errorText)
{
    const QString body
        = Requester::FormText({{QStringLiteral("share_code"), m_shareCode},
                               {QStringLiteral("receive_code"), code},
                               {QStringLiteral("is_custom_code"), QStringLiteral("1")}});
    QByteArray reply;
    if (Exchange(1, ApiUrl(QStringLiteral("/pc/share/updateshare")), body, &reply) != 0) {
        *errorText = QString::fromUtf8(reply);
        return false;
    }
    QJsonObject object;
    if (!ReadObject(reply, &object, errorText))
        return false;
    *errorText = object.value(QStringLiteral("error")).toString();
    return RequesterHelpers::StateIsTrue(object);
}
