#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The passport host's form requests: a POST of a form body with the one
// Content-Type header and no login cookie, tried at most twice.
namespace PassportForm {
// afterAttempt sees each attempt's reply. True when an attempt got an answer
// from the service (status 200), whose body is then in *reply.
bool Post(const QString &path,
          const QString &form,
          QByteArray *reply,
          const std::function<void(const QByteArray &)> &afterAttempt = {});
} // namespace PassportForm
