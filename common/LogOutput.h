#pragma once

#include <QByteArray>

// Where the log's lines show besides its file. Nothing shows before the
// logger is set up with a level above 0, so that a start without "--l" keeps
// the terminal quiet; then each line goes to stderr once Qt's messages are
// routed into the log, else to Qt's message output.
namespace LogOutput {
// From here on Qt's own messages (and the program's qDebug and qWarning) are
// lines of the log, shown only as its lines are.
void RouteQtMessages();
// Whether the log's lines show from now on; the logger's set-up decides.
void SetShown(bool shown);
// The line, when lines show.
void Show(const QByteArray &line);
// Lines show before the set-up too, for tests that collect them from Qt's
// output; the previous setting.
bool ShowForTest(bool shown);
} // namespace LogOutput
