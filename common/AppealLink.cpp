/*
 * Builds the appeal anchor and the addresses it leads to. The href is only a query tail, which
 * PreviewAppealUrl joins to the page address.
 */
#include "AppealLink.h"

#include "ServiceHosts.h"

#include <QUrl>

namespace {
QString QueryValue(const QString &field)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(field));
}
} // namespace

QString AppealLink(const QString &fileId,
                   const QString &sha1,
                   const QString &uniqueIds,
                   const QString &label)
{
    // All four values go in with one arg call: a percent-encoded value such as "%20" would be
    // taken for a place marker by a following call.
    const QString href
        = QStringLiteral("&file_id=%1&sha1=%2&appeal_unique_ids=%3&label=%4")
              .arg(QueryValue(fileId), QueryValue(sha1), QueryValue(uniqueIds), QueryValue(label));
    return QStringLiteral("<a href=\"%1\" style=\"color:rgb(153,217,234);"
                          "text-decoration:none;\">申诉</a>")
        .arg(href.toHtmlEscaped());
}

QString PreviewAppealUrl(const QString &href)
{
    return AppealPageUrl(QStringLiteral("showType=preview") + href);
}

QString AppealPageUrl(const QString &query)
{
    return ServiceHosts::Url(ServiceHosts::kWeb, QStringLiteral("/?ct=public_share&ac=appeal&"))
           + query;
}
