#pragma once

#include "client/widgets/NoticeTarget.h"
#include "common/widgets/CBaseDialog.h"

#include <QStringList>

#include <functional>

class CNetPackageExtractView;
class CPathNavigator;
class CProgressBar;
class CTipDialog;
class CTipWindow;
class CheckButton;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The modal "云解压" dialog of an archive of the drive: the service prepares
// a preview (followed by polling, with a password when the archive has one),
// the contents are listed, and the ticked entries are extracted on the
// service into a drive folder while a tip follows the progress; closing the
// tip cancels. Nothing is downloaded. A poll never starts while one of its
// kind still waits for its answer.
class CNetPackageExtractDialog : public CBaseDialog, public NoticeTarget
{
    Q_OBJECT
public:
    enum Mode { NotShown = 0, Preparing = 1, Failed = 2, Password = 3, Contents = 4 };
    static const int kStatePollMs = 200;
    static const int kProgressPollMs = 3000;
    static const int kCancelRepeatMs = 200;
    explicit CNetPackageExtractDialog(QWidget *parent);

    // Opening an archive of the drive: the dialog runs modally when the
    // preview can start and the account may preview archives; otherwise
    // false, with the reason in *error where there is one.
    static bool Run(QWidget *parent, const QString &name, const QString &pickCode, QString *error);

    bool OpenPackage(QString name, QString pickCode, QString *error);
    static QString GetStatusText(int status);

    int GetMode() const { return m_mode; }
    QString GetStatusLabelText() const;
    CNetPackageExtractView *GetView() const { return m_view; }
    CTipDialog *GetTipDialog() const { return m_tip; }
    CTipWindow *GetToast() const { return m_toast; }
    QLineEdit *GetPasswordEdit() const { return m_password; }
    QTimer *GetStateTimer() const { return m_stateTimer; }
    QTimer *GetProgressTimer() const { return m_progressTimer; }
    QTimer *GetCancelTimer() const { return m_cancelTimer; }
    int GetExtractId() const { return m_extractId; }
    QString GetTargetId() const { return m_targetId; }

    void LayoutTitleBar() override;
    void OnReturnPressed() override;

signals:
    void changeWnd(qint8 type);
    void postExtract(QString secret = QString());

public slots:
    void OnNotifyMessage(QString msg, int type) override;
    void OnChangeWnd(qint8 type);
    void OnNotifyTipCloseBtnClicked();
    void OnUpdatepath();
    void OnSelectChange(bool allSelected, int selectNum);
    void OnToolSelected(int command);
    void OnShortcutActived(QKeyEvent *event, int id);
    void OnPostExtract(QString secret);
    void OnGetExtractState();
    void OnConfirmBtnClicked();
    void OnCancelBtnClicked();
    void on_checkBox_clicked();
    void OnGetExtractProgress();
    void OnCancelExtract();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildWidgets();
    void BuildContentsHeader();
    void ConnectAll();
    void ShowMode(int mode);
    void LayoutSmall();
    void LayoutContents();
    void UpdateStatusView();
    bool HandleState(QString *error);
    void StartExtraction();
    void ShowTip(const QString &text, int kind, bool closable);
    void StartTimer(QTimer **timer, int ms, void (CNetPackageExtractDialog::*slot)());
    static void StopTimer(QTimer *timer);

    // The exchanges; false with the error text.
    bool GetExtractState();
    bool PushExtract(const QString &secret);
    bool StartFileExtract(const QString &body, int *code, QString *error);
    bool GetFileExtractProgress(int *percent, QString *error);
    bool CancelFileExtract(bool *cancelled, QString *error);

    QString m_name;
    QString m_pickCode;
    int m_mode = NotShown;
    int m_unzipStatus = 0;
    int m_progress = 0;
    QString m_message;
    bool m_pushed = false;
    int m_extractId = 0;
    QString m_targetId;
    QTimer *m_stateTimer = nullptr;
    QTimer *m_progressTimer = nullptr;
    QTimer *m_cancelTimer = nullptr;
    // A poll of that kind waits for its answer.
    bool m_stateBusy = false;
    bool m_progressBusy = false;
    bool m_cancelBusy = false;

    QLabel *m_icon = nullptr;
    QLabel *m_nameLabel = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_close = nullptr;
    CProgressBar *m_bar = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_password = nullptr;
    CTipWindow *m_toast = nullptr;
    CTipDialog *m_tip = nullptr;
    CNetPackageExtractView *m_view = nullptr;
    QWidget *m_header = nullptr;
    CheckButton *m_checkBox = nullptr;
    QWidget *m_navigatorBar = nullptr;
    CPathNavigator *m_pathBar = nullptr;
};
