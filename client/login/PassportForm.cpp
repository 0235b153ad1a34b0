#include "PassportForm.h"

#include "client/api/CRequestHttps.h"
#include "common/ServiceHosts.h"

namespace {
constexpr int kAttempts = 2;
}

bool PassportForm::Post(const QString &path,
                        const QString &form,
                        QByteArray *reply,
                        const std::function<void(const QByteArray &)> &afterAttempt)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        HttpRequestInfo info;
        info.url = ServiceHosts::Url(ServiceHosts::kPassport, path);
        info.method = 1;
        info.headers.insert(QStringLiteral("Content-Type"),
                            QStringLiteral("application/x-www-form-urlencoded;charset=UTF-8"));
        info.body = form.toUtf8();
        info.out = reply;
        CRequestHttps http;
        const int result = http.Request(info);
        if (afterAttempt)
            afterAttempt(*reply);
        if (result == 0)
            return true;
    }
    return false;
}
