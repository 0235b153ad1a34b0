#pragma once

#include <QString>

class QUrl;

// The environment and HTTPS switches of the settings: in the test environment
// the main domain becomes the test domain (the scheme stays); otherwise, with
// HTTPS on, "http" becomes "https". Used for every address the client opens.
void ApplyUrlSwitches(QUrl *url);

QString GetAppVersion();
QString GetMachineId(bool removeColons);
QString GetHostName();
QString GetKernelVersion();

// Ends the process at once with exit code 0, without any clean-up.
[[noreturn]] void TerminateSelf();
