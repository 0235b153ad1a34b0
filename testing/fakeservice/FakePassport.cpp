/*
 * Answers the sign-in, SMS-code, phone-binding and sign-out requests of the passport host. A
 * signed form has its signature checked first, then its captcha answer, and only then does the
 * handler enter FakeService::Edit to look at accounts. Codes go out through SendSmsCode under a
 * key of template and phone, and SmsLogin or BindMobile takes them under the same key. The captcha
 * settings have a mutex of their own, which is released before the state is edited.
 */
#include "FakePassport.h"

#include "FakeRouteHelpers.h"
#include "FakeService.h"
#include "FakeSigning.h"
#include "common/ServiceHosts.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {
const QByteArray kPrefix = "/app/1.0/windows/1.0/";
constexpr int kSignReload = 40101042;
// SendSmsCode gives this number both for a phone on the captcha list and for an account whose flow
// wants a captcha. PasswordLogin answers with the flow's own captchaCode instead.
constexpr int kCaptchaForCode = 40103000;
constexpr int kTwoStep = 40101010;
constexpr int kWrongPassword = 40101017;
constexpr int kWrongCode = 40101019;
constexpr int kBadMobile = 40101011;
constexpr int kBindWrongPassword = 40107009;
constexpr int kMobileTaken = 40107010;
const char *const kLoginTpl = "login_from_sms";
const char *const kBindTpl = "bind_mobile";

QString Passport()
{
    return QString::fromLatin1(ServiceHosts::kPassport);
}

bool IsMobile(const QString &mobile)
{
    // Plain digits only, so a number written with "+" or spaces does not match.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{5,15}$"));
    return pattern.match(mobile).hasMatch();
}

// What the client signs: the MD5 of the account and the time, as hex digits.
QByteArray SignedText(const QString &account, const QString &time)
{
    // The two are joined without a separator, account first: "alice" at "1700000000" is hashed as
    // "alice1700000000". The digits come out in lower case.
    return QCryptographicHash::hash((account + time).toUtf8(), QCryptographicHash::Md5).toHex();
}

// The SMS-code reply family answers with "errno" and "error".
QJsonObject CodeFailure(int errNo, const QString &error)
{
    return {{"state", false}, {"errno", errNo}, {"error", error}};
}
} // namespace

FakePassport::FakePassport(FakeService &service, FakeSigning &signing)
    : m_service(service)
    , m_signing(signing)
{}

void FakePassport::AddRoutes()
{
    // The routes keep a pointer to this object, so it has to live as long as the service may call
    // them.
    const auto route = [this](const QByteArray &path,
                              void (FakePassport::*handler)(const FakeRequest &, FakeReply &),
                              FakeService::Access access) {
        m_service.AddRoute(
            "POST",
            Passport(),
            kPrefix + path,
            [this, handler](const FakeRequest &request, FakeReply &reply) {
                (this->*handler)(request, reply);
            },
            access);
    };
    route("login/login", &FakePassport::PasswordLogin, FakeService::Access::Open);
    route("login/sms", &FakePassport::SmsLogin, FakeService::Access::Open);
    route("code/sms/mobile", &FakePassport::SendSmsCode, FakeService::Access::Open);
    route("user/bind_mobile", &FakePassport::BindMobile, FakeService::Access::SignedIn);
    // Open, since the handler itself must answer a request whose session has ended.
    m_service.AddRoute(
        "GET",
        Passport(),
        "/app/1.0/windows/5.0.1/check/sso",
        [](const FakeRequest &request, FakeReply &reply) { CheckLogin(request, reply); },
        FakeService::Access::Open);
    m_service.AddRoute(
        "GET",
        Passport(),
        kPrefix + "logout/logout",
        [this](const FakeRequest &request, FakeReply &reply) { Logout(request, reply); },
        FakeService::Access::Open);
}

void FakePassport::Logout(const FakeRequest &request, FakeReply &reply)
{
    const bool ended = m_service.Edit(
        [&request](FakeState &state) { return state.EndSession(request.Cookies()); });
    reply.SetJson({{"state", ended ? 1 : 0}});
}

// Here "state" 0 means still signed in and 1 means ended, the reverse of the sign-in replies,
// where 1 is success.
void FakePassport::CheckLogin(const FakeRequest &request, FakeReply &reply)
{
    // Once the session has ended the sign-in is over, as after a sign-in elsewhere.
    if (request.userId != 0)
        reply.SetJson({{"state", 0}, {"data", QJsonObject{{"user_id", request.userId}}}});
    else
        reply.SetJson({{"state", 1}, {"message", QStringLiteral("登录状态已失效，请重新登录")}});
}

void FakePassport::SetCaptchaCheck(CaptchaCheck check)
{
    QMutexLocker lock(&m_mutex);
    m_captchaCheck = std::move(check);
}

void FakePassport::SetCaptchaForMobile(const QString &mobile, bool required)
{
    QMutexLocker lock(&m_mutex);
    if (required)
        m_captchaMobiles.insert(mobile);
    else
        m_captchaMobiles.remove(mobile);
}

void FakePassport::SetFixedSmsCode(const QString &code)
{
    m_smsCodes.SetFixed(code);
}

QString FakePassport::PendingSmsCode(const QString &mobile, const QString &tpl) const
{
    return m_smsCodes.Pending(CodeKey(mobile, tpl));
}

// The template is part of the key, so a code sent for signing in does not serve for binding:
// "login_from_sms:12345" and "bind_mobile:12345" are separate entries.
QString FakePassport::CodeKey(const QString &mobile, const QString &tpl)
{
    return tpl + QLatin1Char(':') + mobile;
}

// Opens a session as a side effect, so call it only once every check has passed, and with the
// state that Edit hands out.
QJsonObject FakePassport::SignInReply(FakeState &state, qint64 userId, FakeSession *signedIn)
{
    const FakeSession session = state.SignIn(userId);
    if (signedIn)
        *signedIn = session;
    const FakeUserRecord &record = state.Record(userId);
    const FakeAccount *account = state.Account(userId);
    // Binding is asked for only while the profile has no phone, so the demand ends by itself once
    // BindMobile has stored one.
    const bool mustBind = record.login.bindMobile && record.profile.mobile.isEmpty();
    const QJsonObject data{{"cookie",
                            QJsonObject{{"UID", QString::fromLatin1(session.uid)},
                                        {"SEID", QString::fromLatin1(session.seid)},
                                        {"CID", QString::fromLatin1(session.cid)}}},
                           {"user_id", double(userId)},
                           {"user_name", account ? account->name : QString()},
                           {"passwd_reset", 0},
                           {"bind_mobile", mustBind ? 1 : 0},
                           {"mobile", record.profile.mobile}};
    return {{"state", 1}, {"code", 0}, {"message", QString()}, {"data", data}};
}

QJsonObject FakePassport::LoginFailure(int code, const QString &message, const QJsonObject &data)
{
    return {{"state", 0}, {"code", code}, {"message", message}, {"data", data}};
}

void FakePassport::PasswordLogin(const FakeRequest &request, FakeReply &reply)
{
    const QString account = request.form.value("account");
    if (!SignatureValid(request, account)) {
        reply.SetJson(LoginFailure(kSignReload, QStringLiteral("签名已失效，请重试")));
        return;
    }
    const QString answer = request.form.value("code_id");
    // Worked out before Edit, because the check may read the service's state and must not run
    // under its lock.
    const bool captchaPassed = CaptchaPassed(request, answer);
    reply.SetJson(m_service.Edit([&](FakeState &state) {
        const qint64 userId = state.FindAccount(account);
        const FakeAccount *found = state.Account(userId);
        if (!found)
            return LoginFailure(kWrongPassword, QStringLiteral("账号或密码错误"));
        const FakeLoginFlow &flow = state.Record(userId).login;
        // The flow's demands come before the password, so a request with a wrong password can
        // still use up a pending signReload or be asked for a captcha.
        const Verdict verdict = CheckFlow(state, userId, answer, captchaPassed, flow.captchaCode);
        if (!verdict.passed)
            return LoginFailure(verdict.code, verdict.message);
        // The digest sent is lowered before comparing, so its hex digits may come in either case
        // while the stored one must be in lower case. A wrong password and an unknown account get
        // the same answer.
        if (found->passwordDigest != request.form.value("passwd").toLatin1().toLower())
            return LoginFailure(kWrongPassword, QStringLiteral("账号或密码错误"));
        // The password was right, but no session is made yet. The user id goes out as a string
        // here, while SignInReply sends it as a number.
        if (flow.twoStep) {
            const QJsonObject data{{"user_id", QString::number(userId)},
                                   {"mobile", state.Record(userId).profile.mobile}};
            return LoginFailure(kTwoStep, QStringLiteral("需要进行短信验证"), data);
        }
        return SignInReply(state, userId);
    }));
}

void FakePassport::SmsLogin(const FakeRequest &request, FakeReply &reply)
{
    const QString mobile = request.form.value("account");
    if (!SignatureValid(request, mobile)) {
        reply.SetJson(LoginFailure(kSignReload, QStringLiteral("签名已失效，请重试")));
        return;
    }
    // CheckFlow is not run here: for an SMS sign-in the account's demands were already made when
    // SendSmsCode was asked for the code.
    if (!m_smsCodes.Take(CodeKey(mobile, kLoginTpl), request.form.value("code"))) {
        reply.SetJson(LoginFailure(kWrongCode, QStringLiteral("验证码错误")));
        return;
    }
    reply.SetJson(m_service.Edit([&](FakeState &state) {
        qint64 userId = state.AccountByMobile(mobile);
        if (userId == 0) {
            // An unknown number becomes a new account, as the form promises.
            userId = state.NextUserId();
            // The name ends in the last four digits, so 12345678 gives "手机用户5678".
            state.AddAccount(userId, QStringLiteral("手机用户") + mobile.right(4), QString());
            // Must be set before SignInReply, which reports the phone and takes an empty one as a
            // reason to demand binding.
            state.Record(userId).profile.mobile = mobile;
        }
        return SignInReply(state, userId);
    }));
}

void FakePassport::SendSmsCode(const FakeRequest &request, FakeReply &reply)
{
    const QString mobile = request.form.value("mobile");
    const QString tpl = request.form.value("tpl");
    if (!SignatureValid(request, mobile)) {
        reply.SetJson(CodeFailure(kSignReload, QStringLiteral("签名已失效，请重试")));
        return;
    }
    // An unknown template gets the same answer as a malformed number.
    if (!IsMobile(mobile) || (tpl != QLatin1String(kLoginTpl) && tpl != QLatin1String(kBindTpl))) {
        reply.SetJson(CodeFailure(kBadMobile, QStringLiteral("手机号格式不正确")));
        return;
    }
    const QString answer = request.form.value("code");
    const bool captchaPassed = CaptchaPassed(request, answer);
    bool numberNeedsCaptcha = false;
    {
        // The lock covers just this lookup, so it is not held while Edit runs.
        QMutexLocker lock(&m_mutex);
        numberNeedsCaptcha = m_captchaMobiles.contains(mobile);
    }
    if (numberNeedsCaptcha && !captchaPassed) {
        reply.SetJson(CodeFailure(kCaptchaForCode, QStringLiteral("请输入验证码")));
        return;
    }
    const QJsonObject refusal = m_service.Edit([&](FakeState &state) {
        const qint64 owner = state.AccountByMobile(mobile);
        const bool binding = tpl == QLatin1String(kBindTpl);
        if (binding && owner != 0 && owner != request.userId)
            return CodeFailure(kMobileTaken, QStringLiteral("该手机号已绑定其他账号"));
        // A binding code is subject to the flow of the user signed in, a sign-in code to that of
        // the number's owner. An unowned number gives 0, which CheckFlow lets pass, so a new user
        // can get a code.
        const qint64 userId = binding ? request.userId : owner;
        const Verdict verdict = CheckFlow(state, userId, answer, captchaPassed, kCaptchaForCode);
        // An empty object stands for "no refusal" in the test below.
        return verdict.passed ? QJsonObject() : CodeFailure(verdict.code, verdict.message);
    });
    if (!refusal.isEmpty()) {
        reply.SetJson(refusal);
        return;
    }
    // Reached only when nothing was refused, so a failed request leaves the pending code alone.
    m_smsCodes.Send(CodeKey(mobile, tpl));
    reply.SetJson(FakeRouteHelpers::Success());
}

void FakePassport::BindMobile(const FakeRequest &request, FakeReply &reply)
{
    const QString mobile = request.form.value("mobile");
    // Unlike CodeFailure, this reply carries its text in "message".
    const auto failure = [](int errNo, const QString &message) {
        return QJsonObject{{"state", false}, {"errno", errNo}, {"message", message}};
    };
    reply.SetJson(m_service.Edit([&](FakeState &state) {
        const FakeAccount *account = state.Account(request.userId);
        if (!account
            || account->passwordDigest != request.form.value("passwd").toLatin1().toLower()) {
            return failure(kBindWrongPassword, QStringLiteral("登录密码错误"));
        }
        // Asked again although SendSmsCode asked it too, since another account may have bound the
        // number after the code went out.
        const qint64 owner = state.AccountByMobile(mobile);
        if (owner != 0 && owner != request.userId)
            return failure(kMobileTaken, QStringLiteral("该手机号已绑定其他账号"));
        // Last of the checks, so the code is taken only when the password and the number have
        // passed.
        if (!m_smsCodes.Take(CodeKey(mobile, kBindTpl), request.form.value("code")))
            return failure(kWrongCode, QStringLiteral("验证码错误"));
        state.Record(request.userId).profile.mobile = mobile;
        return FakeRouteHelpers::Success();
    }));
}

bool FakePassport::SignatureValid(const FakeRequest &request, const QString &signedText) const
{
    return m_signing.Check(SignedText(signedText, request.form.value("time")),
                           request.form.value("signVyn"));
}

FakePassport::Verdict FakePassport::CheckFlow(
    FakeState &state, qint64 userId, const QString &answer, bool captchaPassed, int captchaCode)
{
    if (userId == 0)
        return {true, 0, QString()};
    FakeLoginFlow &flow = state.Record(userId).login;
    // Works once: the flag is cleared as it refuses, so the next try gets past it. It also comes
    // before the captcha, so an account with both set is refused twice for different reasons.
    if (flow.signReload) {
        flow.signReload = false;
        return {false, kSignReload, QStringLiteral("签名已失效，请重试")};
    }
    // The captcha demand is not cleared by a right answer; it holds for later requests until
    // captchaCode is set to 0.
    if (flow.captchaCode == 0 || captchaPassed)
        return {true, 0, QString()};
    const QString message = answer.isEmpty() ? QStringLiteral("请输入验证码")
                                             : QStringLiteral("验证码错误，请重新输入");
    return {false, captchaCode, message};
}

bool FakePassport::CaptchaPassed(const FakeRequest &request, const QString &answer) const
{
    CaptchaCheck check;
    {
        QMutexLocker lock(&m_mutex);
        // A copy, so SetCaptchaCheck can replace the check while this one is still running.
        check = m_captchaCheck;
    }
    // Called without any lock: the check may read the service's state.
    return !answer.isEmpty() && check && check(request, answer);
}
