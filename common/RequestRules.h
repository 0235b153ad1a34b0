#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

class QNetworkReply;
class QUrl;

// Rules every program's HTTP client applies to the service's requests and
// replies, so that the main client and the companions agree on them.
namespace RequestRules {
// The login cookie goes to the service's own hosts only, never to an address
// that came from a reply or a page: removes it from the headers otherwise.
void KeepCookieHome(const QString &url, QMap<QString, QString> *headers);
// A redirect never goes from https down to http, and a request that carries
// the login cookie or other credentials (a password, a code, a signature:
// a 307 or 308 sends the body again) never follows one off the service's hosts.
bool AllowRedirect(const QUrl &from, const QUrl &to, bool carriesSecrets);
// Lets a reply sent with UserVerifiedRedirectPolicy follow only the redirects
// AllowRedirect permits; a refused one aborts it, so the exchange fails.
void GuardRedirects(QNetworkReply *reply, bool carriesSecrets);
// A header whose name or value holds CR, LF or NUL would end early and let
// the rest be read as headers of its own: the name of the first such header,
// empty when every one can be sent.
QString UnsafeHeader(const QMap<QString, QString> &headers);
// True when every header can be sent; otherwise the refusal is logged with
// the header's name and the request must not go out.
bool HeadersAreSafe(const QMap<QString, QString> &headers);

// The server answered and the body is whole: the connection did not break off
// after the status line, nor was the exchange ended early (its time-out, a
// refused redirect, a reply over its bound). Otherwise the body is cut short
// and the exchange has failed, whatever the status said.
bool BodyIsWhole(const QNetworkReply *reply);
// The address without what may identify the user or sign it: no query, user
// or fragment.
QString LoggedUrl(const QUrl &url);
// Writes why the exchange failed to the log at its most detailed level, the
// address (also inside the error text) as LoggedUrl gives it.
void LogFailedReply(const QNetworkReply *reply);

// A reply whose "state" is false (or 0) with "code" or "errcode" 911 asks for
// a security check at data."url": true and *url set.
bool AsksSecurityCheck(const QByteArray &body, QString *url);
// A reply whose "state" is false (or 0) with "errno" 99 or "errNo" 990001 and
// an error text ("error", else "error_msg") containing "重新登录" ended the sign-in.
struct Logout
{
    int errNo = 0;
    int errNoLong = 0;
    QString error;
};
bool EndsSignIn(const QByteArray &body, Logout *logout);
} // namespace RequestRules
