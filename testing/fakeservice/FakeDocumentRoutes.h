#pragma once

#include <QByteArray>
#include <QString>

class FakeService;
struct FakeReply;

// Document previews: the API's preview address of a file by pick code, and
// the web host's preview, PDF, download and report pages. An entry's fields
// steer the preview: "preview_polls" (int) answers that many polls with the
// generating message first; "preview_error" (text) refuses every poll with
// that message; "preview_reply" (a JSON object) is the answer as it stands. Pages call the viewer's
// script objects, open windows and start downloads.
namespace FakeDocumentRoutes {
void Register(FakeService &service);
// The message while a preview is produced.
QString GeneratingMessage();
// The report page's address and the preview page's path.
QString ReportPageUrl();
// The report page, which the web host's root answers.
void ServeReportPage(FakeReply &reply);
QByteArray PreviewPath();
} // namespace FakeDocumentRoutes
