/*
 * Finds the address from which a track can be played. GetMusicPlayUrl takes the track's pick code
 * and sha1 from the hub, or from a detail request when the hub has no pick code, then has the
 * content checked and only then asks the service for the address. A failure or refusal at one step
 * ends the call, so the later requests are not sent. What the user should be told travels
 * separately, as a tip in the hub. The detail, supervision and content calls are passed on to
 * player::Requester.
 */
#include "Requester.h"

#include "CMusicData.h"
#include "common/Logger.h"
#include "player/CFileNode.h"
#include "player/CRequestHttps.h"
#include "player/Requester.h"
#include "player/RequesterShared.h"

#include <QJsonObject>

namespace music {

using namespace player::RequesterShared;

namespace {
constexpr int kTipFailed = 6;
constexpr int kTipRefused = 7;
constexpr int kTipTranscoding = 3;
} // namespace

Requester *Requester::GetInstance()
{
    // Made at the first call and never deleted, so a thread still using it at exit does not find
    // it destroyed.
    static auto *instance = new Requester;
    return instance;
}

int Requester::GetDetailInfor(player::CNode *node)
{
    return player::Requester::GetInstance()->GetDetailInfor(node);
}

bool Requester::CheckSupervision(
    const QString &pickCode, int *code, QString *message, QString *appealIds, QString *label)
{
    return player::Requester::GetInstance()->CheckSupervision(
        pickCode, code, message, appealIds, label);
}

bool Requester::CheckTrackContent(const QString &fileId,
                                  const QString &pickCode,
                                  const QString &sha1)
{
    QString notice;
    QString refusal;
    const bool refused
        = player::Requester::GetInstance()->CheckContent(fileId, pickCode, sha1, &notice, &refusal);
    CMusicData *hub = CMusicData::GetInstance();
    if (!notice.isEmpty())
        hub->SetTip(kTipFailed, notice);
    // A notice alone does not stop the track: only the returned flag does. The refusal is stored
    // second, so its tip is the later one when both texts come back.
    if (!refusal.isEmpty())
        hub->SetTip(kTipRefused, refusal);
    return refused;
}

bool Requester::TrackCodes(const QString &fileId, QString *pickCode, QString *sha1)
{
    CMusicData *hub = CMusicData::GetInstance();
    hub->GetTrackPickCode(fileId, pickCode);
    hub->GetTrackSha1(fileId, sha1);
    // The pick code alone decides; an empty sha1 from the hub is passed on as it is.
    if (!pickCode->isEmpty())
        return true;
    // What the detail gives is not written back: such a track costs a detail request each time.
    player::CFileNode node;
    node.SetId(fileId);
    node.SetType(1);
    if (GetDetailInfor(&node) == -1) {
        Logger::GetInstance()->Write(LOG_INFO, "Get pickcode failed!");
        return false;
    }
    *pickCode = node.GetPickCode();
    *sha1 = node.GetSha1();
    if (pickCode->isEmpty()) {
        Logger::GetInstance()->Write(LOG_INFO, "pickcode is empty");
        return false;
    }
    return true;
}

// Both outputs are written only after a readable reply. On an earlier return they keep what the
// caller put there.
void Requester::GetMusicPlayUrl(const QString &fileId, QString *url, QString *error)
{
    const Login login = CurrentLogin();
    QString pickCode;
    QString sha1;
    if (!TrackCodes(fileId, &pickCode, &sha1))
        return;
    if (CheckTrackContent(fileId, pickCode, sha1))
        return;
    const QString address
        = ApiUrl(QStringLiteral("/%1?user_id=%2&topic_id=%3&music_id=%4&pickcode=%5")
                     .arg(QStringLiteral("pc/music/musicplay"),
                          Query(login.userId),
                          QString(),
                          Query(fileId),
                          Query(pickCode)));
    QByteArray reply;
    player::CRequestHttps http;
    if (http.Request(address, 0, login.headers, QByteArray(), &reply) < 0) {
        Logger::GetInstance()->Write(LOG_INFO, "get play param failed");
        return;
    }
    QJsonObject object;
    if (!ParseObject(reply, &object))
        return;
    if (StateIsTrue(object)) {
        *url = Text(object, "url");
        return;
    }
    *error = Text(object, "error");
    CMusicData::GetInstance()->SetTip(kTipTranscoding, *error);
}

} // namespace music
