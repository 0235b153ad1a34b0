/*
 * Registers itself as the MainWindowServices instance, so code that reaches the window through
 * that interface lands in these empty bodies. Calls that return a value give fixed answers: the
 * window is shown, no link task is made, and starting the document viewer gives 1. The destructor
 * withdraws the registration.
 */
#pragma once

#include "client/core/MainWindowServices.h"

// Stands for the main window in tests of the layers below the shell: it is
// installed while it lives and does nothing; tests override what they watch.
class MainWindowStandIn : public MainWindowServices
{
public:
    MainWindowStandIn() { SetInstance(this); }
    ~MainWindowStandIn() override
    {
        if (Instance() == this)
            SetInstance(nullptr);
    }
    // A copy would not pass through the constructor that registers, so the installed pointer would
    // still name the first object.
    MainWindowStandIn(const MainWindowStandIn &) = delete;
    MainWindowStandIn &operator=(const MainWindowStandIn &) = delete;

    void ShowFileSystemPage() override {}
    void ShowRecyclePage() override {}
    void SelectHomeItem() override {}
    void SelectStarItem() override {}
    bool IsWindowShown() override { return true; }
    void RefreshFilePage() override {}
    void RefreshFolder(QString) override {}
    void RefreshLinkTaskPage() override {}
    bool NewLinkTask() override { return false; }
    void ActivateShortcut(int, QVariant) override {}
    void ReloadLabelList() override {}
    void ReloadShortcuts(bool) override {}
    void ClearSearchText() override {}
    void FocusSearchEdit() override {}
    void ShowNotifyMessage(QString, int) override {}
    void ResetNetError() override {}
    void UpdateTransferCount() override {}
    void ShowTransferNotification(int, int) override {}
    void onSendDataToPlayer(bool, QByteArray) override {}
    void onSendDataToPhotoViewer(QByteArray) override {}
    void onSendDataToDocViewer(QByteArray) override {}
    int StartDocViewer(QString, QString, QString, QString, QString) override { return 1; }
    void SendUploadSuccess(QString) override {}
    void SendExitAppeal(QString) override {}
};
