// Requester: the encoded play request, the user's definition and audio-track choices.
#include "CRequestHttps.h"
#include "DataCenter.h"
#include "Requester.h"
#include "RequesterShared.h"
#include "SettingManager.h"
#include "common/Logger.h"
#include "common/StringEncrypt.h"

namespace player {

using namespace RequesterShared;

namespace {
constexpr int kErrnoTranscoding = 409;

// Maps the service's error number to the play state for the hub: 409 gives 3, 2002 and 2003 give
// 7. Everything else gives 8, including the 0 that a reply without a numeric "errno" yields.
int PlayStateFor(int errNo)
{
    if (errNo == kErrnoTranscoding)
        return 3;
    // The same two codes for which CheckContent builds its refusal record.
    if (errNo == 2002 || errNo == 2003)
        return 7;
    return 8;
}

// A logout or a security check is what the window shows; a play error must not hide it.
bool AccountNoticePending(DataCenter *hub)
{
    bool abnormal = false;
    bool logout = false;
    hub->GetUserAbnormal(&abnormal, nullptr);
    hub->GetLogout(&logout, nullptr);
    return abnormal || logout;
}
} // namespace

// Finds the pick code in the hub by file id, wraps it with the user id and client version into a
// JSON text, encodes that and posts it. The outcome reaches the caller through *data or *error and
// the window through the hub's play state. When the request fails or the reply is no JSON object,
// all three stay as they were, so the caller can't wait for a state change.
void Requester::GetVideoPlay(const QString &fileId, QString *data, QString *error)
{
    DataCenter *hub = DataCenter::GetInstance();
    const Login login = CurrentLogin();
    QString pickCode;
    hub->GetPickCode(fileId, &pickCode);
    if (pickCode.isEmpty())
        return;
    // The blank before "appversion" is part of what the service expects.
    const QString param
        = QStringLiteral("{\"format\":\"app\",\"user_id\":\"%1\",\"pickcode\":\"%2\","
                         "\"definition_filter\":\"1\", \"appversion\":\"%3\"}")
              .arg(login.userId, pickCode, hub->GetClientVersion());
    // The user id and pick code stay out of the terminal at the default level.
    Logger::GetInstance()->Write(LOG_DEBUG, "play_dlg strParam: %s", qPrintable(param));
    const QString encoded = EncodePlayParam(param);
    Logger::GetInstance()->Write(
        LOG_DEBUG, "play_dlg mVyn_encode strParam: %s", qPrintable(encoded));

    // The encoded text is sent as a form field through the last argument, so the plain login
    // headers go along; FormHeaders would declare a URL-encoded body instead.
    const QMap<QString, QString> form{{QStringLiteral("data"), encoded}};
    QByteArray reply;
    CRequestHttps http;
    if (http.RequestMultipart(
            ApiUrl("/pc/video/play"), 1, login.headers, QByteArray(), &reply, &form)
        < 0) {
        return;
    }
    QJsonObject object;
    if (!ParseObject(reply, &object))
        return;
    if (StateIsTrue(object)) {
        *data = object.value(QStringLiteral("data")).toString();
        // Success replaces an earlier error state at once, without asking AccountNoticePending;
        // only errors give way to a pending notice.
        hub->SetPlayState(0, QString());
        return;
    }
    *error = Text(object, "error");
    const int errNo = object.value(QStringLiteral("errno")).toInt();
    // Just the hub's state is held back while a notice is pending; *error has already been filled
    // for the caller.
    if (!AccountNoticePending(hub))
        hub->SetPlayState(PlayStateFor(errNo), *error);
}

QString Requester::EncodePlayParam(const QString &text)
{
    SettingManager *settings = SettingManager::GetInstance();
    QByteArray encoded;
    // The text must stay within Latin-1, since toLatin1 can't keep other characters. Both keys are
    // fetched from the settings on each call instead of being held here.
    const int result = StringEncrypt::GetInstance()->MEncodeWithKeys(
        text.toLatin1(), encoded, settings->GetPlayKeyA(), settings->GetPlayKeyB());
    if (result != 0)
        return QString();
    return QString::fromUtf8(encoded);
}

// Returns the HTTP client's result without reading the reply, so 0 does not prove that the service
// took the definition.
int Requester::SetDefinition(int definition)
{
    const Login login = CurrentLogin();
    QByteArray reply;
    CRequestHttps http;
    return http.RequestMultipart(ApiUrl("/pc/video/definition"),
                                 1,
                                 FormHeaders(login),
                                 Form({"definition", QString::number(definition)}),
                                 &reply,
                                 nullptr);
}

// Takes its input from the hub, so the current file, its pick code, the track and the sync must be
// stored there before the call.
bool Requester::SetUserAudioTrack()
{
    DataCenter *hub = DataCenter::GetInstance();
    const Login login = CurrentLogin();
    QString pickCode;
    hub->GetPickCode(hub->GetCurrentFileId(), &pickCode);
    // The hub keeps milliseconds while the service gets whole seconds: 1600 becomes 1.6 and is
    // sent as "2", -1600 as "-2". For 50, which is 0.05, the field is left out.
    const double syncSecs = hub->GetAudioSync() / 1000.0;
    QStringList fields{"pick_code", pickCode, "track_id", QString::number(hub->GetAudioTrack())};
    // A sync below a tenth of a second is no sync at all.
    if (qAbs(syncSecs) >= 0.1)
        fields << "sync_time" << QString::asprintf("%.0f", syncSecs);
    QByteArray reply;
    CRequestHttps http;
    if (http.RequestMultipart(ApiUrl("/pc/video/user_multitrack"),
                              1,
                              FormHeaders(login),
                              Form(fields),
                              &reply,
                              nullptr)
        != 0) {
        return false;
    }
    QJsonObject object;
    // Unlike SetDefinition, this needs the service's consent: an answer without a true "state"
    // gives false.
    return ParseObject(reply, &object) && StateIsTrue(object);
}

} // namespace player
