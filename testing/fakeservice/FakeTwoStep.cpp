#include "FakeTwoStep.h"

#include "FakeService.h"

#include <QJsonObject>
#include <QMutexLocker>
#include <QRandomGenerator>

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
    const bool known
        = service.Edit([userId](FakeState &state) { return state.Account(userId) != nullptr; });
    if (!known) {
        reply.SetJson(Refusal("error", QStringLiteral("账号不存在")));
        return;
    }
    const QString code = QStringLiteral("%1").arg(
        QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    {
        QMutexLocker lock(&m_mutex);
        m_codes.insert(userId, code);
        ++m_sent;
    }
    reply.SetJson({{QStringLiteral("state"), true}});
}

void FakeTwoStep::SignIn(FakeService &service, const FakeRequest &request, FakeReply &reply)
{
    const qint64 userId = request.form.value(QStringLiteral("account")).toLongLong();
    if (request.form.value(QStringLiteral("app")) != QLatin1String("windows")
        || !TakeCode(userId, request.form.value(QStringLiteral("code")))) {
        reply.SetJson({{QStringLiteral("state"), 0},
                       {QStringLiteral("code"), 40101011},
                       {QStringLiteral("message"), QStringLiteral("短信验证码错误")}});
        return;
    }
    QJsonObject data;
    service.Edit([userId, &data](FakeState &state) {
        const FakeSession session = state.SignIn(userId);
        data = {{QStringLiteral("user_id"), userId},
                {QStringLiteral("user_name"), state.Account(userId)->name},
                {QStringLiteral("bind_mobile"), 1},
                {QStringLiteral("passwd_reset"), 0},
                {QStringLiteral("cookie"),
                 QJsonObject{{QStringLiteral("UID"), QString::fromLatin1(session.uid)},
                             {QStringLiteral("SEID"), QString::fromLatin1(session.seid)},
                             {QStringLiteral("CID"), QString::fromLatin1(session.cid)}}}};
    });
    reply.SetJson({{QStringLiteral("state"), 1}, {QStringLiteral("data"), data}});
}

bool FakeTwoStep::TakeCode(qint64 userId, const QString &code)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_codes.find(userId);
    if (it == m_codes.end() || code.isEmpty() || it.value() != code)
        return false;
    m_codes.erase(it);
    return true;
}

QString FakeTwoStep::SentCode(qint64 userId) const
{
    QMutexLocker lock(&m_mutex);
    return m_codes.value(userId);
}

int FakeTwoStep::CodesSent() const
{
    QMutexLocker lock(&m_mutex);
    return m_sent;
}
