/*
 * Answers the account's information requests from the profile kept in the service's state, and
 * serves its face image. The handlers in the unnamed namespace take the state and the request,
 * look up the record of request.userId and return the reply's JSON; AddUserInfoRoutes ties them to
 * a method, host label and path through StateRoute. Face images go another way: the route takes
 * the account from the path instead of the sign-in and fetches the bytes through
 * FakeService::Edit.
 */
#include "FakeUserInfoRoutes.h"

#include "FakeRouteHelpers.h"
#include "common/ServiceHosts.h"

using namespace FakeRouteHelpers;

namespace {
const QString kMessage = QStringLiteral("message");

QJsonObject Space(const FakeState &state, qint64 userId, const FakeProfile &profile)
{
    const qint64 used = UsedBytes(state, userId, profile);
    // A total of 0 gives 0 percent instead of a division by zero. With 200 bytes in total and 50
    // used the reply says "25.00"; with 300 used it says "150.00", while the remaining bytes stop
    // at 0.
    const double percent
        = profile.spaceTotal > 0 ? 100.0 * double(used) / double(profile.spaceTotal) : 0;
    return {
        {QStringLiteral("size_total"), SizeText(profile.spaceTotal)},
        {QStringLiteral("size_used"), SizeText(used)},
        {QStringLiteral("byte_size_remain"), double(qMax<qint64>(profile.spaceTotal - used, 0))},
        {QStringLiteral("size_used_percent"), QString::number(percent, 'f', 2)}};
}

QJsonObject LoginInfo(FakeState &state, const FakeRequest &request)
{
    const FakeProfile &profile = state.Record(request.userId).profile;
    // May be null; the reply then carries an empty user_name and the rest of the profile as usual.
    const FakeAccount *account = state.Account(request.userId);
    const QJsonObject data{
        {QStringLiteral("user_id"), QString::number(request.userId)},
        {QStringLiteral("user_name"), account ? account->name : QString()},
        {QStringLiteral("face"), profile.faceUrl},
        {QStringLiteral("mark"), profile.mark},
        {QStringLiteral("mark3"), profile.mark3},
        {QStringLiteral("expire"), double(profile.expire)},
        {QStringLiteral("mobile"), profile.mobile},
        {QStringLiteral("sapce"),
         QJsonObject{{QStringLiteral("1"), Space(state, request.userId, profile)}}}};
    return Success(data);
}

QJsonObject UserKey(FakeState &state, const FakeRequest &request)
{
    // The user key sits at the top level of the reply, beside "state", so the object is built here
    // and not by Success.
    return {{QStringLiteral("state"), true},
            {QStringLiteral("user_id"), QString::number(request.userId)},
            {QStringLiteral("userkey"), state.Record(request.userId).profile.userKey}};
}

QJsonObject Setting(FakeState &state, const FakeRequest &request)
{
    // A missing or non-numeric user_id converts to 0, so it is refused like another account's id.
    if (request.params.value(QStringLiteral("user_id")).toLongLong() != request.userId)
        return Failure(kMessage, QStringLiteral("用户不匹配"));
    const FakeUserRecord &record = state.Record(request.userId);
    const FakeProfile &profile = record.profile;
    // "1" while the account has a security key, which showing hidden items
    // and deleting for good then ask for; a test may set another value.
    QString validType = profile.validType;
    if (validType.isEmpty())
        validType = record.securityKey.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
    return Success(QJsonObject{{QStringLiteral("valid_type"), validType},
                               {QStringLiteral("show"), profile.show}});
}

QJsonObject SkipResetTips(FakeState &state, const FakeRequest &request)
{
    state.Record(request.userId).profile.resetTipsSkipped = true;
    return {{QStringLiteral("state"), true}, {QStringLiteral("errno"), 0}};
}
} // namespace

void AddUserInfoRoutes(FakeService &service)
{
    service.AddRoute("GET", ApiLabel(), "/pc/user/login_info", StateRoute(service, LoginInfo));
    service.AddRoute("GET", ApiLabel(), "/app/user/info", StateRoute(service, UserKey));
    service.AddRoute("GET", ApiLabel(), "/pc/user/setting", StateRoute(service, Setting));
    service.AddRoute("POST",
                     QString::fromLatin1(ServiceHosts::kPassport),
                     "/app/1.0/windows/1.0/user/passwd_skip_reset_tips",
                     StateRoute(service, SkipResetTips));
    AddFaceImageRoute(service, QStringLiteral("face"));
}

void AddFaceImageRoute(FakeService &service, const QString &label)
{
    const auto serve = [&service](const FakeRequest &request, FakeReply &reply) {
        // Drops the six characters of "/face/": "/face/12" gives 12, and a rest that is not a
        // number gives 0.
        const qint64 userId = request.path.mid(int(qstrlen("/face/"))).toLongLong();
        // An unknown account and an account without an image both come out as empty bytes, so one
        // check below turns either into a 404.
        const QByteArray image = service.Edit([userId](FakeState &state) {
            return state.Account(userId) ? state.Record(userId).profile.faceImage : QByteArray();
        });
        if (image.isEmpty()) {
            reply.status = 404;
            reply.SetJson(Failure(kMessage, QStringLiteral("图片不存在")));
            return;
        }
        reply.contentType = "image/png";
        reply.body = image;
    };
    // Face images are public: the real service's image hosts need no sign-in.
    service.AddRoute("GET", label, "/face/*", serve, FakeService::Access::Open);
}

QString FakeFaceUrl(const QString &host, qint64 userId)
{
    return QStringLiteral("http://%1/face/%2").arg(host).arg(userId);
}
