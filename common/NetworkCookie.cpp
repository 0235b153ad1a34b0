/*
 * Exposes the cookie jar's protected allCookies list through a public method.
 */
#include "NetworkCookie.h"

NetworkCookie::NetworkCookie(QObject *parent)
    : QNetworkCookieJar(parent)
{}

QList<QNetworkCookie> NetworkCookie::GetAllCookies() const
{
    return allCookies();
}
