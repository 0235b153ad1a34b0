#pragma once

#include <QFont>
#include <QString>

#include <functional>

class QUrl;

// The environment and HTTPS switches of the settings: in the test environment
// the main domain becomes the test domain (the scheme stays); otherwise, with
// HTTPS on, "http" becomes "https". Used for every address the client opens.
void ApplyUrlSwitches(QUrl *url);

// Hands a web page to the document viewer, which opens it with the user's
// login: (web address, extra text) → 1 or -1.
using DocViewerStarter = std::function<int(QString url, QString extra)>;

// Start-up installs the API facade's document-viewer start here, the one way
// the viewer starts; until then, and when none is set, every address opens in
// the system browser.
void SetDocViewerStarter(DocViewerStarter starter);

// Opens a web address after the environment and HTTPS switches. For a
// signed-in user, pages of the service's own hosts go to the document viewer;
// everything else opens in the system browser without the login. False only
// for an address that does not parse or is not a web address.
bool OpenUrl(QString url, QString extra);
void OpenInExplorer(QString path);
QString GetAppVersion();
QString GetMachineId(bool removeColons);
QString GetHostName();
QString GetKernelVersion();

// Font measures; GUI thread only.
QString ElideTextWithFont(QString text, QFont font, int mode, int width);
QString ElideText(QString text, int mode, int width);
int GetTextWidthWithFont(QFont font, QString text);
int GetTextWidth(QString text);
int GetHtmlTextWidth(QString html);
int GetDateTextWidth();
int GetFontHeight(QFont font);
int GetAppFontHeight();

// Ends the process at once with exit code 0, without any clean-up.
[[noreturn]] void TerminateSelf();
