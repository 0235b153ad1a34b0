#pragma once

#include <QString>
#include <QUrl>

namespace docviewer {

// How the window reads an entry's address: a web page, or a local PDF file
// that the main client may still be writing.
namespace DocAddress {
// A ".pdf" address without a scheme, or a file address with ".pdf"; a web
// address with ".pdf" (a preview served as PDF) stays a web page.
bool IsLocalPdf(const QString &address);
// The file of a local PDF address.
QString LocalPath(const QString &address);
// The address as the view loads it.
QUrl WebUrl(const QString &address);
} // namespace DocAddress

} // namespace docviewer
