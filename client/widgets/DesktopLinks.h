#pragma once

#include <QString>

#include <functional>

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
