#pragma once

#include "FakeRequest.h"
#include "FakeSmsCodes.h"
#include "FakeState.h"

#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>

class FakeService;
class FakeSigning;
struct FakeReply;

// The passport host's sign-in routes: password and SMS sign-in, SMS codes for
// sign-in and phone binding, and the binding itself. Signed requests must
// carry a "signVyn" that the signing keys check. Each account's FakeLoginFlow
// decides whether a sign-in first needs a captcha, the two-step check or a
// new signing key, and whether it must bind a phone.
class FakePassport
{
public:
    // Whether a captcha answer is right for the session the request carries.
    using CaptchaCheck = std::function<bool(const FakeRequest &request, const QString &answer)>;

    FakePassport(FakeService &service, FakeSigning &signing);

    // POST passport login/login, login/sms, code/sms/mobile and user/bind_mobile;
    // GET the message client's login check, which answers from the sessions.
    void AddRoutes();
    // Without a check every captcha answer is refused. The check runs outside
    // the service's state lock.
    void SetCaptchaCheck(CaptchaCheck check);
    // Codes for this number first need a captcha answer, whoever asks (as
    // after too many codes to one number).
    void SetCaptchaForMobile(const QString &mobile, bool required);
    // Every code sent from now on is this one (the demo's); empty: random digits.
    void SetFixedSmsCode(const QString &code);
    // The code last sent to a phone for a template ("login_from_sms",
    // "bind_mobile"), as the user reads it on the phone; empty when none is pending.
    QString PendingSmsCode(const QString &mobile, const QString &tpl) const;

    // The reply of a successful sign-in: a new session's cookies and the
    // account; *session receives the session when asked for.
    static QJsonObject SignInReply(FakeState &state, qint64 userId, FakeSession *session = nullptr);
    // The reply of a refused sign-in.
    static QJsonObject LoginFailure(int code, const QString &message, const QJsonObject &data = {});

private:
    struct Verdict
    {
        bool passed = false;
        int code = 0;
        QString message;
    };

    void PasswordLogin(const FakeRequest &request, FakeReply &reply);
    void SmsLogin(const FakeRequest &request, FakeReply &reply);
    void SendSmsCode(const FakeRequest &request, FakeReply &reply);
    void BindMobile(const FakeRequest &request, FakeReply &reply);
    static void CheckLogin(const FakeRequest &request, FakeReply &reply);
    // The client's sign-out ends the session its cookies name.
    void Logout(const FakeRequest &request, FakeReply &reply);

    bool SignatureValid(const FakeRequest &request, const QString &signedText) const;
    // The account's own demands before a sign-in or a code: a retired key, a captcha.
    static Verdict CheckFlow(FakeState &state,
                             qint64 userId,
                             const QString &answer,
                             bool captchaPassed,
                             int captchaCode);
    bool CaptchaPassed(const FakeRequest &request, const QString &answer) const;
    static QString CodeKey(const QString &mobile, const QString &tpl);

    FakeService &m_service;
    FakeSigning &m_signing;
    mutable QMutex m_mutex; // the captcha check and numbers
    CaptchaCheck m_captchaCheck;
    QSet<QString> m_captchaMobiles;
    FakeSmsCodes m_smsCodes;
};
