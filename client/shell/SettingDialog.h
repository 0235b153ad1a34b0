#pragma once

#include "client/core/SettingManagerObserver.h"
#include "common/widgets/CBaseWnd.h"

class CProgressBar;
class CTipDialog;
class NaviatorItem;
class NavigatorWidget;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableView;
class UpgradeDlg;

// The settings window: a navigator for the general page, the keyboard
// shortcut table, the upgrade check and the about dialog. Check boxes, the
// download folder and the upload filter are stored at once; the typed task
// counts and speed limit when the window closes. It also measures and cleans
// the transfer engine's block files that no download uses.
class SettingDialog : public CBaseWnd, public SettingManagerObserver
{
    Q_OBJECT
public:
    explicit SettingDialog(QWidget *parent);
    ~SettingDialog() override;

    void Refresh();
    void OnSettingChanged(QString key) override;
    void LayoutTitleBar() override;

    void UpdateCacheSpace();
    qint64 GetCacheSpace(const QString &folder);
    // Deletes the block files of folder (and of its *.tmp and *.dat
    // folders) that no download names; returns how many went.
    int CleanTempFiles(const QString &folder);
    static bool IsTempFileName(const QString &name);
    static bool IsGuidName(const QString &name);
    static bool IsFileInTransfer(const QString &name);

    UpgradeDlg *Upgrade() const { return m_upgrade; }

public slots:
    void onCurrentItemSelected(NaviatorItem *item);
    void on_btndownload_clicked();
    void on_btnclean_clicked();
    void on_checkuploadnotify_stateChanged(int);
    void on_checkdownnotify_stateChanged(int);
    void onCheckLimitSpeed(bool checked);
    void on_checkUserLastDownloadPath_stateChanged(int);
    void on_checkConfirmBeforeDownload_stateChanged(int);
    void on_checkAutoShutdown_stateChanged(int);
    void on_checkAwayMode_stateChanged(int);
    void on_btnRestoreUploadFilter_clicked();
    void on_btnEditUploadFilter_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildForm();
    void BuildLeftPanel();
    void BuildGeneralPage();
    void BuildTransferControls(QWidget *page);
    void BuildOptionControls(QWidget *page);
    void BuildBottomFrame(QWidget *page);
    void BuildShortcutPage();
    void Init();
    void InitNavigator();
    void InitShortcutTable();
    void LoadTransferSettings();
    void SaveTypedSettings();
    void ShowUpgrade();
    void ShowAbout();

    QWidget *m_leftControl = nullptr;
    NavigatorWidget *m_navigator = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_page = nullptr;
    QFrame *m_shortcutFrame = nullptr;
    QTableView *m_table = nullptr;
    QLineEdit *m_downloadPath = nullptr;
    QCheckBox *m_downNotify = nullptr;
    QCheckBox *m_upNotify = nullptr;
    QLineEdit *m_downNum = nullptr;
    QLineEdit *m_upNum = nullptr;
    QCheckBox *m_limitSpeed = nullptr;
    QLabel *m_maxSpeedLabel = nullptr;
    QLineEdit *m_maxSpeed = nullptr;
    QCheckBox *m_lastPath = nullptr;
    QCheckBox *m_confirmDownload = nullptr;
    QCheckBox *m_awayMode = nullptr;
    QCheckBox *m_autoShutdown = nullptr;
    QLabel *m_uploadFilter = nullptr;
    CProgressBar *m_space = nullptr;
    CTipDialog *m_tip = nullptr;
    UpgradeDlg *m_upgrade = nullptr;
    // Loading the form must not store what it loads.
    bool m_loading = false;
};
