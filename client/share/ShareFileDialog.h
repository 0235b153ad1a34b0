#pragma once

#include "client/records/ShareSnapInfo.h"
#include "client/widgets/NoticeTarget.h"
#include "common/widgets/CBaseDialog.h"

#include <QList>
#include <QPair>
#include <QStringList>

class CLabelButton;
class CLabelImage;
class CPathNavigator;
class CPromptNothing;
class CTipDialog;
class CTipWindow;
class CheckButton;
class ListHeaderRow;
class QKeyEvent;
class QLabel;
class ShareFileView;

// One share link: who shared it, its state and expiry, and its content, from
// which the user saves a selection into a folder of their own drive. Also
// refresh, the appeal of one's own blocked share and the report of a share.
// Accepted only after a successful save; the opener then reads targetCid.
class ShareFileDialog : public CBaseDialog, public NoticeTarget
{
    Q_OBJECT
public:
    explicit ShareFileDialog(QWidget *parent);

    void SetShareCode(QString share_code, QString receive_code);
    void SaveSelected();
    void Refresh();
    // The web host's pages for a share: the appeal of one's own blocked
    // share, and the report of another's.
    static QString AppealUrl(const QString &snapId);
    static QString ReportUrl(const QString &sharerId, const QString &snapId);

    // The folder the selection was saved into, set just before accepting.
    QString targetCid;
    QString sharerId;

    ShareFileView *GetView() const { return m_view; }
    CPromptNothing *GetPrompt() const { return m_prompt; }
    CTipWindow *GetToast() const { return m_toast; }
    CTipDialog *GetWaitTip() const { return m_wait; }
    CheckButton *GetCheckBox() const;
    QLabel *GetTitleLabel() const { return m_title; }
    QLabel *GetStateLabel() const { return m_state; }
    CLabelImage *GetFace() const { return m_face; }
    CPathNavigator *GetPathBar() const { return m_pathBar; }
    CLabelButton *GetButton(const QString &text) const;
    QList<QPair<QString, QString>> GetPath() const { return path; }
    QString GetSnapId() const { return snap_id; }

    void LayoutTitleBar() override;

signals:
    void getShareInfo();
    void getUserFace(QString face);

public slots:
    void OnNotifyMessage(QString msg, int type) override;
    void OnDirOpened(QString id, QString name);
    void OnSelectChange(bool allSelected, int selectNum);
    void OnShortcutActived(QKeyEvent *event, int id);
    void onGetShareInfo();
    void onGetUserFace(QString face);
    void OnBtnClick();
    void OnPathClicked(QString id);
    void on_checkBox_clicked();

private:
    void BuildForm();
    CLabelButton *AddButton(const char *name, const QString &text);
    void ShowShareInfo(const ShareSnapInfo &info);
    void ShowPath();
    void Report();
    bool PostReceive(const QString &target, const QStringList &ids, QString *error);

    CLabelImage *m_face = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_state = nullptr;
    CPathNavigator *m_pathBar = nullptr;
    ListHeaderRow *m_header = nullptr;
    CLabelButton *m_refresh = nullptr;
    CLabelButton *m_save = nullptr;
    CLabelButton *m_appeal = nullptr;
    CLabelButton *m_report = nullptr;
    CTipWindow *m_toast = nullptr;
    CTipDialog *m_wait = nullptr;
    ShareFileView *m_view = nullptr;
    CPromptNothing *m_prompt = nullptr;
    QString share_code;
    QString receive_code;
    QString snap_id;
    QList<QPair<QString, QString>> path;
};
