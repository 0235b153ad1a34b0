#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>

// The passport host's form requests and what the sign-in, SMS-code and
// phone-binding forms share: the request signature, the password digest and
// the session id of a captcha.
namespace PassportForm {
// One POST of a form body with the form's Content-Type and extraHeaders (for
// example the login cookie). CRequestHttps's result; the body goes to *reply.
int Send(const QString &path,
         const QString &form,
         QByteArray *reply,
         const QMap<QString, QString> &extraHeaders = {});
// Send without login cookie, tried at most twice. afterAttempt sees each
// attempt's reply. True when an attempt got an answer from the service
// (status 200), whose body is then in *reply.
bool Post(const QString &path,
          const QString &form,
          QByteArray *reply,
          const std::function<void(const QByteArray &)> &afterAttempt = {});

// The form's "signVyn" for a request about text (an account or a phone number)
// made at time: the signature of the MD5 of both as hex digits. Empty when the
// client holds no usable signing key.
QString Signature(const QString &text, qint64 time);
// The password as the service receives it: SHA-1 of its Latin-1 bytes, as 40
// lower-case hex digits.
QString PasswordDigest(const QString &password);
// The PHPSESSID value in the login cookie text (the captcha's session); empty
// when there is none.
QString GetSessionId();
// The form that asks for an SMS code to a phone, for a template
// ("login_from_sms", "bind_mobile"); a captcha answer goes with its session.
QString SmsCodeForm(const QString &mobile,
                    const QString &country,
                    const QString &tpl,
                    const QString &captchaAnswer);
// The path of that request.
inline constexpr const char *kSmsCodePath = "/app/1.0/windows/1.0/code/sms/mobile";
} // namespace PassportForm
