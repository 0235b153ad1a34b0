#pragma once

#include "client/api/UpgradeRequests.h"
#include "common/widgets/CBaseDialog.h"

#include <QString>

#include <functional>

class CProgressBar;
class HttpDownloadTask;
class MyMessageBox;
class QLabel;
class QPushButton;
class QTextEdit;

// The self-update dialog. Start-up mode (1) asks before the login and shows
// only an offer or a forced download; settings mode (0) is kept by the
// settings window and shows every outcome. States: 1 checking, 2 check
// failed, 3 up to date, 4 new version offered, 5 downloading, 6 paused,
// 7 download failed, 8 downloaded. The check runs in the constructor.
class UpgradeDlg : public CBaseDialog
{
    Q_OBJECT
public:
    enum Mode { SettingsMode = 0, StartupMode = 1 };

    UpgradeDlg(QWidget *parent, int mode);
    ~UpgradeDlg() override;

    void CheckUpdate();
    bool NeedShow() const;
    void Recheck();
    bool QueryVersion(VersionInfo *info);
    static QString BuildCheckUrl(qint64 unixSeconds);
    static bool ParseVersionReply(const QByteArray &reply, VersionInfo *info);
    static bool IsNewerVersion(const QString &running, const QString &offered);

    int State() const { return m_state; }
    const VersionInfo &Info() const { return m_info; }
    HttpDownloadTask *Task() const { return m_task; }
    bool IsWatching() const { return m_timerId != 0; }
    // What the 3-second watch timer does.
    void WatchTick();

    void LayoutTitleBar() override;
    // Return acts as the confirm button while that button shows; Escape does nothing.
    void OnReturnPressed() override;
    void OnEscapePressed() override;

    // Shows the installer to the user in place of starting it, then asks the
    // application to quit; tests put their own function in place of both. It
    // returns whether the desktop could show the file.
    using Revealer = std::function<bool(const QString &path)>;
    static void SetRevealerForTest(Revealer revealer);
    // The box that names the installer's file and folder where the desktop
    // could not show it.
    static MyMessageBox *MakeInstallerNotice(QWidget *parent, const QString &path);

public slots:
    void on_confirm_clicked();
    void on_cancel_clicked();
    void onDownloadProgress(qlonglong byteRead, qlonglong byteTotal);
    void onDownloadFinished(bool isSuccess, QString error);

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildForm();
    // A look's size; a shown dialog is centred again on its owner.
    void SetLookSize(int width, int height);
    void CentreOnOwner();
    void EnterState(int state);
    void ApplySmallLook();
    void ApplyNewVersionLook();
    void ApplyDownloadLook();
    void ShowChecking();
    void ShowCheckFailed();
    void ShowUpToDate();
    void ShowNewVersion();
    void StartDownload();
    // Asks for an installer an earlier run fetched for the offered version;
    // the download starts once the answer says there is none.
    void FindEarlierInstaller();
    void ShowPaused();
    void ShowDownloadError();
    void ShowDownloaded();
    void Install();
    void TellWhereInstallerIs(const QString &path);
    void StopWatch();
    void StopDownload();
    void DropDownload();
    bool ForcedAtStartup() const;
    QString NewVersionLinks() const;

    QLabel *m_icon = nullptr;
    QLabel *m_tip = nullptr;
    QLabel *m_version = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QTextEdit *m_desc = nullptr;
    CProgressBar *m_progress = nullptr;
    int m_look = 0;
    int m_mode = 0;
    int m_state = 0;
    VersionInfo m_info;
    int m_highestState = 0;
    QString m_lastSeenVersion;
    HttpDownloadTask *m_task = nullptr;
    // The earlier installer is being looked for: the task waits for the
    // answer, and starts with it unless stopped meanwhile.
    bool m_findingInstaller = false;
    bool m_startWhenFound = false;
    int m_timerId = 0;
};
