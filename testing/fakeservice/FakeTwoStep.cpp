/*
 * Adds two POST routes to the passport host: one sends a code for an account, the other signs the
 * account in when that code comes back. Both file the code in m_codes under the user id, and the
 * public accessors look into the same store. The route handlers capture this object, so it must
 * live as long as they can be called.
 */
#include "FakeTwoStep.h"

#include "FakePassport.h"
#include "FakeService.h"

#include <QJsonObject>

namespace {
QJsonObject Refusal(const char *key, const QString &text)
{
    return {{QStringLiteral("state"), false}, {QString::fromLatin1(key), text}};
}
} // namespace

void FakeTwoStep::AddRoutes(FakeService &service)
{
    service.AddRoute(
        "POST",
        "passport",
        "/app/1.0/windows/1.0/code/sms/login",
        [this, &service](const FakeRequest &request, FakeReply &reply) {
            SendCode(service, request, reply);
        },
        FakeService::Access::Open);
    service.AddRoute(
        "POST",
        "passport",
        "/app/1.0/windows/1.0/login/vip",
        [this, &service](const FakeRequest &request, FakeReply &reply) {
            SignIn(service, request, reply);
        },
        FakeService::Access::Open);
}

void FakeTwoStep::SendCode(FakeService &service, const FakeRequest &request, FakeReply &reply)
{
    if (request.form.value(QStringLiteral("tpl")) != QLatin1String("login_from_two_step")) {
        reply.SetJson(Refusal("error", QStringLiteral("短信模板错误")));
        return;
    }
    const qint64 userId = request.form.value(QStringLiteral("user_id")).toLongLong();
    // Only the yes or no leaves the Edit call, so no account pointer is used outside it.
    const bool known
        = service.Edit([userId](FakeState &state) { return state.Account(userId) != nullptr; });
    if (!known) {
        reply.SetJson(Refusal("error", QStringLiteral("账号不存在")));
        return;
    }
    // The id is written out again from its number, so "042" and "42" in the form lead to the same
    // key here and in SignIn.
    m_codes.Send(QString::number(userId));
    reply.SetJson({{QStringLiteral("state"), true}});
}

void FakeTwoStep::SignIn(FakeService &service, const FakeRequest &request, FakeReply &reply)
{
    const qint64 userId = request.form.value(QStringLiteral("account")).toLongLong();
    // The app is tested first, so a request with another app never reaches Take and leaves the
    // code usable.
    if (request.form.value(QStringLiteral("app")) != QLatin1String("windows")
        || !m_codes.Take(QString::number(userId), request.form.value(QStringLiteral("code")))) {
        reply.SetJson({{QStringLiteral("state"), 0},
                       {QStringLiteral("code"), 40101011},
                       {QStringLiteral("message"), QStringLiteral("短信验证码错误")}});
        return;
    }
    // The account is not looked up here, since SendCode issues codes only for accounts it has
    // found.
    reply.SetJson(service.Edit(
        [userId](FakeState &state) { return FakePassport::SignInReply(state, userId); }));
}

QString FakeTwoStep::SentCode(qint64 userId) const
{
    return m_codes.Pending(QString::number(userId));
}

int FakeTwoStep::CodesSent() const
{
    return m_codes.Sent();
}

void FakeTwoStep::SetFixedCode(const QString &code)
{
    m_codes.SetFixed(code);
}
