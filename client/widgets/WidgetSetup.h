#pragma once

// Points the shared widgets at the client's image tables and page opener.
// Call once on the GUI thread after DataCenter::InitPixmaps.
void InstallWidgetHooks();
