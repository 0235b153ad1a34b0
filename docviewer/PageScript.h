#pragma once

#include <QString>

class QWebEngineProfile;

namespace docviewer {

// The script objects the service's pages call (uploadInterface,
// downloadInterface, browserInterface), defined in every frame of every page
// and connected to the viewer over the web channel.
namespace PageScript {
QString Source();
// Adds the script to the profile's collection once; every later page gets it.
void InjectPageScripts(QWebEngineProfile *profile);
} // namespace PageScript

} // namespace docviewer
