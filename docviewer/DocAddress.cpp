/*
 * Sorts address strings into local PDF files and web pages by their text alone; the disk is not
 * consulted.
 */
#include "DocAddress.h"

namespace docviewer {

bool DocAddress::IsLocalPdf(const QString &address)
{
    if (!address.contains(QLatin1String(".pdf")))
        return false;
    if (address.startsWith(QLatin1Char('/')))
        return true;
    // "docs/a.pdf" has an empty scheme and counts as local, while an https address ending in
    // ".pdf" does not.
    const QString scheme = QUrl(address, QUrl::TolerantMode).scheme();
    return scheme.isEmpty() || scheme == QLatin1String("file");
}

QString DocAddress::LocalPath(const QString &address)
{
    if (address.startsWith(QLatin1String("file:")))
        return QUrl(address, QUrl::TolerantMode).toLocalFile();
    return address;
}

QUrl DocAddress::WebUrl(const QString &address)
{
    return QUrl(address, QUrl::TolerantMode);
}

} // namespace docviewer
