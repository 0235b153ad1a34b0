#pragma once

#include "TransferHostedPage.h"
#include "client/widgets/ListPageFrame.h"
#include "client/widgets/NoticeTarget.h"

class CDirNode;
class CFileNode;
class CLabelButton;
class CLinkTaskListView;
class NewLinkTaskDialog;
class QAction;
class QKeyEvent;
class QMenu;

// The cloud-download tab of the transfer page: 新建, 刷新 and 清空 over the
// account's offline tasks, a selection tool bar with 删除, the column header
// and the empty prompt. Opens the new-task dialog, clears tasks by kind,
// opens a finished task's folder in the Files page and copies a task's link.
class LinkTaskUI : public ListPageFrame, public TransferHostedPage, public NoticeTarget
{
    Q_OBJECT
public:
    static const int kDeleteCommand = 50;

    explicit LinkTaskUI(QWidget *parent);

    // Describes a torrent file of the drive and lets the user create its task
    // in the torrent window: 1 created, 0 cancelled or a VIP notice shown
    // (*error then empty), -1 the description failed (*error says why).
    static int OpenTorrent(QWidget *parent,
                           CFileNode *torrentFile,
                           QString *error,
                           QString targetId,
                           QString targetName);
    static bool
    GetTorrentInfo(CFileNode *torrentFile, CDirNode *torrent, QString *error, int *code);
    static bool ParseTorrentInfo(QByteArray reply, CDirNode *torrent, QString *error, int *code);

    // The clear menu under its button; the caller runs and deletes it.
    QMenu *BuildClearMenu();

    CLinkTaskListView *GetList() const { return m_list; }
    CheckButton *GetHeaderCheck() const { return GetCheckBox(); }
    CLabelButton *GetNewButton() const { return m_new; }
    CLabelButton *GetRefreshButton() const { return m_refresh; }
    CLabelButton *GetClearButton() const { return m_clear; }
    NewLinkTaskDialog *GetDialog() const { return m_dialog; }

public slots:
    bool ShowNewLinkTaskDialog();
    void SelectPrevious(bool extend) override;
    void SelectNext(bool extend) override;
    void UpdateView() override;
    void Refresh() override;
    void UpdateLayout() override;
    void CopyLink() override;
    void DeleteSelected() override;
    void OpenSelected() override;
    void SelectAll() override;
    void ShowClearMenu();

    void OnBtnClick();
    void onClearMenuTrig(QAction *action);
    void onMenuTrig(QAction *action, QString param);
    void OnEmpty(int mode, bool isempty);
    void OnSelectChange(bool allSelected, int selectNum);
    void OnNotifyMessage(QString msg, int type) override;
    void OnShortcutActived(QKeyEvent *event, int id);
    void OnToolSelected(int command);
    void on_checkBox_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildHeader();
    CLabelButton *AddButton(const char *name, const QString &text);
    void OpenFolder(const QString &folderId);

    QWidget *m_header = nullptr;
    CLabelButton *m_new = nullptr;
    CLabelButton *m_refresh = nullptr;
    CLabelButton *m_clear = nullptr;
    CLinkTaskListView *m_list = nullptr;
    NewLinkTaskDialog *m_dialog = nullptr;
};
