#pragma once

#include <QByteArray>
#include <QString>

class FakeService;

// The website's pages that the client's bars, panels, toolbox and links open,
// and the help, appeal and VIP pages of its other windows: a plain page of
// the fake's own for each, its title naming the page (both entries, where two
// open one address), so that a demo shows a page where the website would.
// Pages of one path are told apart by fields of their query; the root of the
// web host answers the share's report page (FakeDocumentRoutes) for any other
// query.
namespace FakeWebPages {
void AddRoutes(FakeService &service);
// The page as it is served.
QByteArray Page(const QString &title);
} // namespace FakeWebPages
