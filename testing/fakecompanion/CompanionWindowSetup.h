#pragma once

#include "FakeCompanionFiles.h"
#include "client/shell/CompanionStarter.h"
#include "client/shell/MainWindow.h"

// A main window for companion tests: it never ends the process, runs none of
// its periodic checks by itself (the tests call them), starts companions from
// the fake's links and hands documents over at once.
inline MainWindowEnvironment &PrepareCompanionWindow()
{
    MainWindowEnvironment &env = MainWindow::Environment();
    env.terminate = [] {
    };
    env.mainCheckMs = 3600000;
    env.logoutCheckMs = 3600000;
    env.companionCheckMs = 3600000;
    CompanionStarter::Install();
    CompanionStarter::SetCompanionFolder(FakeCompanionFiles::LinkFolder());
    CompanionStarter::DocViewerDelayMs() = 0;
    return env;
}
