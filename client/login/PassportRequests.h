#pragma once

#include "LoginErrorInfo.h"
#include "client/records/CountryInfo.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// The passport host's form requests without a window: the password and SMS
// sign-ins and the sign-in SMS code with their reply readers, and what the
// sign-in, SMS-code and phone-binding forms share (sending, the request
// signature, the password digest, the session id of a captcha). The forms
// check their input and show the outcome.
namespace PassportRequests {
inline constexpr const char *kLoginPath = "/app/1.0/windows/1.0/login/login";
inline constexpr const char *kSmsLoginPath = "/app/1.0/windows/1.0/login/sms";
inline constexpr const char *kSmsCodePath = "/app/1.0/windows/1.0/code/sms/mobile";

// What became of a request tried at most twice: no answer from the service,
// or a reply read as a refusal (the error record says why when the reply
// does) or as an acceptance.
enum class Outcome { NoAnswer, Refused, Accepted };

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

// The bodies, signed at the current time. A captcha answer (codeId) goes with
// its session; country may be empty for an account that is no phone number.
QString PasswordLoginForm(const QString &account,
                          const QString &country,
                          const QString &passwd,
                          const QString &codeId);
QString SmsLoginForm(const QString &account,
                     const QString &country,
                     const QString &smsCode,
                     const QString &codeId);
// The form that asks for an SMS code to a phone, for a template
// ("login_from_sms", "bind_mobile"); a captcha answer goes with its session.
QString SmsCodeForm(const QString &mobile,
                    const QString &country,
                    const QString &tpl,
                    const QString &captchaAnswer);

// The sign-ins with a password digest or an SMS code, and the sign-in SMS
// code. Each sets the record's code to -1 before it sends and fills it from
// a refusal; an accepted sign-in is stored as StoreLoginReply stores it.
Outcome RequestPasswordLogin(const QString &account,
                             const QString &country,
                             const QString &passwd,
                             const QString &codeId,
                             LoginErrorInfo *error);
Outcome RequestSmsLogin(const QString &account,
                        const QString &country,
                        const QString &smsCode,
                        const QString &codeId,
                        LoginErrorInfo *error);
Outcome RequestSmsCode(const QString &mobile,
                       const QString &country,
                       const QString &captchaAnswer,
                       LoginErrorInfo *error);

// A sign-in reply: true when "state" is not 0 and the sign-in was stored.
// Otherwise code, message, user id and mobile of the refusal; an unreadable
// reply puts the parser's text into message and leaves code as it was.
bool ParseLoginReply(const QByteArray &reply, LoginErrorInfo *error);
// An SMS-code reply: true when "state" is true; otherwise code and message
// from "errno" and "error". An unreadable reply leaves the record as it was.
bool ParseSmsCodeReply(const QByteArray &reply, LoginErrorInfo *error);

// What a reply of the phone binding shows for a body that is no JSON object.
inline constexpr const char *kUnreadable = "解析接收接口失败！";
// A reply of the phone binding (its SMS code, messageKey "error", and the
// binding itself, messageKey "message"): true when "state" is true; otherwise
// *errNo from "errno" and *message from messageKey, or 0 and kUnreadable for
// a body that is no JSON object.
bool ParseBindReply(const QByteArray &reply,
                    const QString &messageKey,
                    int *errNo,
                    QString *message);

// The two-step SMS code reply: true when "state" is true or the number 1;
// otherwise *error is the reply's "error", or the parser's text for no JSON.
bool ParseTwoStepCodeReply(const QByteArray &reply, QString *error);
// The two-step sign-in reply: 1 when "state" is not 0 and the sign-in was
// stored as StoreLoginReply stores it; 0 for a refusal with its "message" in
// *message; -1 for no JSON or a sign-in that could not be stored.
int ParseTwoStepLoginReply(const QByteArray &reply, QString *message);

// A country of the picker under its initial ("word").
struct CountryEntry
{
    QString word;
    CountryInfo country;
};
// The countries reply: the common ones ("cy") and all ("all"), in the reply's
// order. False for no JSON or a "state" of 0.
struct CountryList
{
    QList<CountryEntry> common;
    QList<CountryEntry> all;
};
bool ParseCountries(const QByteArray &reply, CountryList *list);
} // namespace PassportRequests
