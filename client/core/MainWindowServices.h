#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

// What the layers below the shell ask of the main window. The window
// implements it and installs itself while it exists, so that the pages, the
// engine and the API never include the shell. GUI thread only, except Call.
class MainWindowServices
{
public:
    virtual ~MainWindowServices() = default;

    // The installed window, or null (before it exists, after it is gone, and
    // in tests without one).
    static MainWindowServices *Instance();
    static void SetInstance(MainWindowServices *services);
    // From any thread: on the GUI thread the call runs at once; from another
    // thread it is posted to the GUI thread. Either way it runs only while a
    // window is installed.
    static void Call(std::function<void(MainWindowServices &)> call);

    // Pages and the navigator.
    virtual void ShowFileSystemPage() = 0;
    virtual void ShowRecyclePage() = 0;
    virtual void SelectHomeItem() = 0;
    virtual void SelectStarItem() = 0;
    // Whether the window is shown (not hidden to the tray).
    virtual bool IsWindowShown() = 0;
    virtual void RefreshFilePage() = 0;
    // After items were saved into that folder from elsewhere.
    virtual void RefreshFolder(QString folderId) = 0;
    virtual void RefreshLinkTaskPage() = 0;
    // The offline-task dialog; whether it was accepted.
    virtual bool NewLinkTask() = 0;
    // Runs a shortcut of the shortcut table; id 1 with a folder id as value
    // shows that folder in the file browser.
    virtual void ActivateShortcut(int id, QVariant value = QVariant()) = 0;
    virtual void ReloadLabelList() = 0;
    virtual void ReloadShortcuts(bool fetch) = 0;
    virtual void ClearSearchText() = 0;
    virtual void FocusSearchEdit() = 0;

    // Notices and counts.
    virtual void ShowNotifyMessage(QString msg, int type) = 0;
    virtual void ResetNetError() = 0;
    virtual void UpdateTransferCount() = 0;
    virtual void ShowTransferNotification(int uploads, int downloads) = 0;

    // The companion programs' channels.
    virtual void onSendDataToPlayer(bool isPlayer, QByteArray ba) = 0;
    virtual void onSendDataToPhotoViewer(QByteArray ba) = 0;
    virtual void onSendDataToDocViewer(QByteArray ba) = 0;
    // 1, or -1 when the document viewer did not start.
    virtual int
    StartDocViewer(QString fileId, QString name, QString pickCode, QString url, QString extra)
        = 0;
    virtual void SendUploadSuccess(QString fileId) = 0;
    virtual void SendExitAppeal(QString pickCode) = 0;
};
