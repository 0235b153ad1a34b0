/*
 * Builds the service's host names and addresses from a label and a domain, and tests whether a
 * given host belongs to the service. The domains are read from the environment at each call, so
 * building and testing follow the same settings.
 */
#include "ServiceHosts.h"

#include <QUrl>

namespace {
QString FromEnvironment(const char *name, const char *fallback)
{
    // An unset variable and one set to an empty text both give the fallback.
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

bool IsAtOrUnder(const QString &host, const QString &domain)
{
    return host.compare(domain, Qt::CaseInsensitive) == 0
           || host.endsWith(QLatin1Char('.') + domain, Qt::CaseInsensitive);
}
} // namespace

QString ServiceHosts::MainDomain()
{
    return FromEnvironment("VYN_MAIN_DOMAIN", "vyn.example");
}

QString ServiceHosts::TestDomain()
{
    return FromEnvironment("VYN_TEST_DOMAIN", "vyntest.example");
}

QString ServiceHosts::PlayDomain()
{
    return FromEnvironment("VYN_PLAY_DOMAIN", "vynplay.example");
}

QString ServiceHosts::Host(const char *label)
{
    return QString::fromLatin1(label) + QLatin1Char('.') + MainDomain();
}

QString ServiceHosts::Url(const char *label, const QString &path)
{
    return QStringLiteral("http://") + Host(label) + path;
}

void ServiceHosts::ApplySwitches(QUrl *url, bool testEnvironment, bool https)
{
    if (testEnvironment) {
        QString host = url->host();
        const QString mainDomain = MainDomain();
        const int at = host.indexOf(mainDomain);
        // With the default domains webapi.vyn.example becomes webapi.vyntest.example; a host
        // without the main domain stays as it is.
        if (at >= 0) {
            host.replace(at, mainDomain.size(), TestDomain());
            url->setHost(host);
        }
    } else if (https && url->scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
        url->setScheme(QStringLiteral("https"));
    }
}

QString ServiceHosts::ObjectStorageEndpoint()
{
    return FromEnvironment("VYN_OSS_ENDPOINT", "oss-region.storage.example");
}

bool ServiceHosts::HostIs(const QString &host, const char *label)
{
    const QString prefix = QLatin1String(label) + QLatin1Char('.');
    if (!host.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    // What follows the label must be the whole domain: for the label v, v.vyn.example matches and
    // v.a.vyn.example does not.
    const QString domain = host.mid(prefix.size());
    return domain.compare(MainDomain(), Qt::CaseInsensitive) == 0
           || domain.compare(TestDomain(), Qt::CaseInsensitive) == 0;
}

bool ServiceHosts::IsServiceHost(const QString &host)
{
    return !host.isEmpty() && (IsAtOrUnder(host, MainDomain()) || IsAtOrUnder(host, TestDomain()));
}
