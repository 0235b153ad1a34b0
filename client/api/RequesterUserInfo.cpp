/*
 * Asks the API and passport hosts about the signed-in account, stores the face picture and gates
 * features that need a VIP level. GetUserInfor joins the user id of the login record with a reply
 * read by ParseUserInfor. GetHeadImg and ShowVipTip work on the UserInfo held by DataCenter, which
 * has to be filled before they are called, since nothing here stores it. The tips end in
 * ShowVipTip, which reaches the window through a function pointer set from outside.
 */
#include "Requester.h"
#include "RequesterHelpers.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/VipLevel.h"
#include "client/records/LoginInfo.h"
#include "client/records/UserInfo.h"
#include "common/Infor.h"
#include "common/JsonNumbers.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QDir>
#include <QSaveFile>
#include <QUrl>

namespace {
// Null until SetUpgradeVipDialog is called; ShowVipTip still refuses then, but shows nothing.
Requester::UpgradeVipDialog s_upgradeVipDialog = nullptr;

QString ApiUrl(const char *path)
{
    return ServiceHosts::Url(ServiceHosts::kApi, QString::fromLatin1(path));
}

QString Text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// "mark" as a number, or as a numeric text; a non-zero "mark3" wins.
int VipMarkOf(const QJsonObject &data)
{
    const QJsonValue markValue = data.value(QStringLiteral("mark"));
    int mark = markValue.toInt();
    // toInt() gives 0 for a JSON string, so a mark of "12" arrives here as 0 and is parsed from
    // its text. A text that is no number leaves 0.
    if (mark == 0 && !markValue.toString().isEmpty())
        mark = markValue.toString().toInt(nullptr, 10);
    const int mark3 = data.value(QStringLiteral("mark3")).toInt();
    return mark3 != 0 ? mark3 : mark;
}

void ReadSpace(const QJsonObject &data, UserInfo *info)
{
    // toObject() gives an empty object when "sapce" or its "1" is absent, so the texts below
    // become empty and the ratio 0 instead of the read failing.
    const QJsonObject space
        = data.value(QStringLiteral("sapce")).toObject().value(QStringLiteral("1")).toObject();
    info->spaceTotal = Text(space, "size_total");
    info->spaceUsed = Text(space, "size_used");
    // A reply without the figure leaves the caller's value, which tells it apart from none left.
    const QJsonValue remain = space.value(QStringLiteral("byte_size_remain"));
    if (remain.isDouble())
        info->spaceRemain = JsonNumbers::ToInt64(remain.toDouble());
    // The percentage is read as text: "37.5" is stored as 0.375, and a text that does not parse
    // gives 0.
    info->spaceUsedRatio = Text(space, "size_used_percent").toDouble() / 100;
}

// The face file is named by the user id; an id that could leave the folder is refused.
bool IsPlainName(const QString &name)
{
    // "." and ".." name folders without any separator, so they need their own test; the backslash
    // counts because it separates folders on Windows.
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool WriteFaceImage(const QString &userId, const QByteArray &image)
{
    if (!IsPlainName(userId))
        return false;
    // QSaveFile does not create missing folders, so the folder has to exist before the file is
    // opened.
    QDir().mkpath(SettingManager::GetInstance()->GetUserPath() + QStringLiteral("/head/"));
    QSaveFile file(GetHeadImagePath(userId));
    // QSaveFile writes to a temporary file and only commit() puts it in place. A failed or short
    // write stops the chain before that, and an earlier picture stays as it was.
    return file.open(QIODevice::WriteOnly) && file.write(image) == image.size() && file.commit();
}
} // namespace

// Gives 1 with *info filled, or -1. The user id comes from the login record and is set before the
// request, so it is there even after a failure.
int Requester::GetUserInfor(UserInfo *info)
{
    Infor trace(LOG_DEBUG, TraceName("GetUserInfor"));
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    info->userId = login.userId;
    QByteArray reply;
    const int result = RequesterHelpers::Get(ApiUrl("/pc/user/login_info"), &reply);
    if (result == 0 && ParseUserInfor(reply, info) > 0)
        return 1;
    // A logged 0 means the request itself went through and ParseUserInfor turned the reply down.
    Logger::GetInstance()->Write(LOG_DEBUG, "GetUserInfor failed:%d!", result);
    return -1;
}

// Both checks come before the first write, so on -1 *info is as the caller passed it. The user id
// is not part of what is read here.
int Requester::ParseUserInfor(QByteArray reply, UserInfo *info)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object))
        return -1;
    if (!RequesterHelpers::StateIsTrue(object)) {
        Logger::GetInstance()->Write(
            LOG_DEBUG, "userinfor:%s", Text(object, "message").toUtf8().constData());
        return -1;
    }
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    info->userName = Text(data, "user_name");
    info->faceUrl = Text(data, "face");
    info->vipMark = VipMarkOf(data);
    // A number or a numeric text.
    info->vipExpire = qint64(data.value(QStringLiteral("expire")).toVariant().toULongLong());
    info->mobile = Text(data, "mobile");
    // Text() gives an empty string both for an absent and for an empty number; this flag keeps the
    // two apart.
    info->mobileKnown = data.contains(QStringLiteral("mobile"));
    ReadSpace(data, info);
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "+++++ vip:%d expire:%lld",
                                 info->vipMark,
                                 static_cast<long long>(info->vipExpire));
    return 1;
}

// *key is written only when the request succeeds and the reply parses; on -1 it keeps the caller's
// value.
int Requester::GetUserKey(QString *key)
{
    QByteArray reply;
    const int result = RequesterHelpers::Get(ApiUrl("/app/user/info"), &reply);
    QJsonObject object;
    if (result == 0 && RequesterHelpers::ParseJson(reply, &object)) {
        *key = Text(object, "userkey");
        return 1;
    }
    Logger::GetInstance()->Write(LOG_INFO, "get userkey failed:%d!", result);
    return -1;
}

// Gives 1 when the picture was stored, 0 when the user has no picture address, and -1 when the
// address is refused or the fetch or the storing fails.
int Requester::GetHeadImg()
{
    Infor trace(LOG_DEBUG, TraceName("GetHeadImg"));
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    if (user.faceUrl.isEmpty()) {
        Logger::GetInstance()->Write(LOG_INFO, "get head image failed!head image is empty!");
        return 0;
    }
    // The address comes from a reply: only a web address is fetched (never a
    // local or resource file), and the HTTP client sends the login cookie
    // only when it names one of the service's own hosts.
    const QString scheme = QUrl(user.faceUrl).scheme().toLower();
    // An address without a scheme, such as "//host/a.png", has an empty one and is refused here
    // too.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        Logger::GetInstance()->Write(LOG_INFO, "get head image failed!not a web address!");
        return -1;
    }
    Requester::ApiCall call;
    call.url = user.faceUrl;
    call.rewriteUrl = false;
    call.ecAllowed = false;
    QByteArray image;
    if (Send(call, &image) != 0) {
        Logger::GetInstance()->Write(LOG_INFO, "get head image failed!");
        return -1;
    }
    if (!WriteFaceImage(user.userId, image)) {
        Logger::GetInstance()->Write(LOG_INFO, "get head image failed!cannot store it!");
        return -1;
    }
    return 1;
}

// Gives 1 with both outputs written, 0 when the reply is no JSON or its state is not true, and
// Send's own non-zero code when the request fails. Callers have to compare with 1, since the
// outputs are untouched otherwise.
int Requester::GetUserSetting(QString *validType, int *show)
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    QByteArray reply;
    ApiCall call;
    // The stored address ends in "?", so the query starts with "?&".
    call.url = ApiUrl("/pc/user/setting?") + QStringLiteral("&user_id=")
               + RequesterHelpers::QueryValue(login.userId);
    call.bare = true;
    const int result = Send(call, &reply);
    if (result != 0)
        return result;
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object) || !RequesterHelpers::StateIsTrue(object))
        return 0;
    // Both values are read as text: a "show" of "1" is stored as 1, a missing or non-numeric one
    // as 0.
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    *validType = Text(data, "valid_type");
    *show = Text(data, "show").toInt(nullptr, 10);
    return 1;
}

int Requester::SkipResetPasswordTips()
{
    Requester::ApiCall call;
    call.url = QStringLiteral("https://") + ServiceHosts::Host(ServiceHosts::kPassport)
               + QStringLiteral("/app/1.0/windows/1.0/user/passwd_skip_reset_tips");
    call.method = 1;
    QByteArray reply;
    const int result = Send(call, &reply);
    QJsonObject object;
    // toInt(0) falls back to 0, so a JSON reply that carries no errno counts as success.
    if (result == 0 && RequesterHelpers::ParseJson(reply, &object)
        && object.value(QStringLiteral("errno")).toInt(0) == 0) {
        return 1;
    }
    Logger::GetInstance()->Write(LOG_DEBUG, "SkipResetPasswordTips failed:%d!", result);
    return -1;
}

// A later call replaces the earlier dialog; nullptr turns the dialog off while the gate keeps
// working.
void Requester::SetUpgradeVipDialog(UpgradeVipDialog dialog)
{
    s_upgradeVipDialog = dialog;
}

bool Requester::ShowArchiveVipTip(QWidget *parent)
{
    return ShowVipTip(parent, QStringLiteral("升级月费或以上VIP，可享在线预览解压15GB内压缩包"));
}

QString Requester::VideoPrivilegePage()
{
    return ServiceHosts::Url(ServiceHosts::kVip,
                             QStringLiteral("/?ct=info&ac=information&tab=review"));
}

bool Requester::ShowVideoVipTip(QWidget *parent)
{
    // The text is HTML, with the address from VideoPrivilegePage put in place of %1, so the dialog
    // has to render rich text for the link to work.
    return ShowVipTip(
        parent,
        QStringLiteral("在线预览视频时，可能需要进行视频转码，根据VIP等级享受不同级别的转码速度，"
                       "购买/升级前请详细阅读<a href=\"%1\" "
                       "style=\"color:rgb(36,173,255);text-decoration:none;\">"
                       "《在线预览视频特权》</a>介绍")
            .arg(VideoPrivilegePage()));
}

// The gate behind both tips: true without any window when GetVipLevel gives a non-zero level for
// the mark and its expiry. Otherwise it gives false whatever the user does in the dialog, so the
// caller must not go on with the feature.
bool Requester::ShowVipTip(QWidget *parent, const QString &text)
{
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    if (GetVipLevel(user.vipMark, user.vipExpire) != 0)
        return true;
    if (s_upgradeVipDialog) {
        s_upgradeVipDialog(
            parent, QStringLiteral("使用该功能，请升级至VIP进行体验"), text, false, QString());
    }
    return false;
}
