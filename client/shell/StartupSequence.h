#pragma once

class QApplication;
class SettingManager;

// The start-up steps between the command line and the first window: logging,
// the codec, resources and translations, and the process-wide singletons, all
// created here on the GUI thread before any worker thread exists. Between the
// codec and the singletons the update host is asked; false when the user took
// the upgrade, and the program then ends.
bool InitProcessServices(QApplication &app, SettingManager *settings);

// The client's pictures, style sheets and translations registered, the state
// holder's picture tables filled and the shared widgets pointed at them (and
// at the client's page opener). Part of InitProcessServices, before the first
// window; tests call it alone.
void InitClientResources();

// What lower layers reach of the ones above them, installed once: widget
// images and links, the upgrade offer, object-storage credentials, the
// shutdown manager, the worker threads' classes, the share dialogs, the
// opening of drive files and of service pages in the document viewer, and
// the cloud folder picker (the main window installs itself). Part of
// InitProcessServices; tests call it alone.
void InstallLayerHooks();
