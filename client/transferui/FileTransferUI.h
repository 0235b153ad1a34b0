#pragma once

#include "client/widgets/ListPageFrame.h"
#include "client/widgets/NoticeTarget.h"

#include <QPixmap>

class CLabelButton;
class CTransferListView;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
struct TransferFileInfo;

// The task list page of one direction: the tool row (stop, start, delete, for
// the selection or everything, and clear finished), the column header, the
// task list, the total speed, the empty-page prompt and the toast. Buttons,
// menu commands and the list's signals become operation records; local files
// and folders open on the desktop, cloud folders in the Files page.
class FileTransferUI : public ListPageFrame, public NoticeTarget
{
    Q_OBJECT
public:
    // Menu command codes, the data of the actions that reach onMenuTrig.
    enum MenuCode {
        kStart = 1,
        kStop = 2,
        kOpenLocalFolder = 3,
        kOpenFile = 4,
        kDeleteOne = 5,
        kStartSelected = 6,
        kStopSelected = 7,
        kDeleteSelected = 8,
        kOpenCloudFolder = 9,
    };
    static const int kLoadTimerMs = 1000;

    // direction: 0 downloads, 1 uploads.
    FileTransferUI(QWidget *parent, int direction);
    ~FileTransferUI() override;

    void Reset(bool resetTools, bool resetList);
    void UpdateLayout();
    void SelectAll();
    void OpenSelected();
    // Del: deletes the selected tasks; nothing without a selection.
    void DeleteSelected();
    void StopAll();
    void SelectPrevious(bool extend);
    void SelectNext(bool extend);
    // Speed in MB/s.
    void SetTotalSpeed(float speed);

    void StartTasks();
    void StopTasks();
    // With all, or with nothing selected, every task of this direction.
    void DeleteTasks(bool all);
    void ClearFinished();
    // The context menu for the current selection; null without one. The
    // caller owns it.
    QMenu *BuildMenu();

    int GetDirection() const { return m_direction; }
    CTransferListView *GetList() const { return m_list; }
    CheckButton *GetHeaderCheck() const { return GetCheckBox(); }
    CLabelButton *GetStopButton() const { return m_buttons[0]; }
    CLabelButton *GetStartButton() const { return m_buttons[1]; }
    CLabelButton *GetDeleteButton() const { return m_buttons[2]; }
    CLabelButton *GetClearButton() const { return m_buttons[3]; }
    QLabel *GetTotalSpeedLabel() const { return m_totalSpeed; }
    bool IsLoadTimerActive() const { return m_loadTimerId != 0; }
    void LoadTickForTest() { OnLoadTick(); }
    void NoticeTickForTest() { OnNoticeTick(); }
    // What the page tells once when the store's writes fail for space.
    static QString SpaceText();

public slots:
    void on_checkBox_clicked();
    void OnCustomContextMenuRequested(QPoint point);
    void OnCustomMenuShow();
    void OnTransferSuccess(int count);
    void onMenuTrig(QAction *action);
    void OnBtnClick();
    void OnNotifyMessage(QString msg, int type) override;
    void OnEmpty(int mode, bool isempty);
    void OnSelectChange(bool allSelected, int selectNum);
    void OnShortcutActived(QKeyEvent *event, int id);
    // A deleted task whose manager is slow to end: still there, removed later.
    void OnRemovalDelayed(QString taskId);

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildForm();
    void CreateButtons();
    void LoadIcons();
    void CreateList();
    void FitHeader();
    void SetToolTexts(bool forSelection);
    // Until the store has loaded: the prompt says whether it loads or cannot be read.
    void OnLoadTick();
    // A store kept aside, or one that cannot be read, is told on the page.
    void ShowStoreNotices();
    // Tells a store whose writes fail for space, once, while the page shows.
    void OnNoticeTick();
    QString DirectionText() const;
    bool IsUpload() const;
    void PushForSelection(int operate);
    void RemoveAfterConfirm(const QStringList &ids, const QString &question);
    void AddMenuEntry(QMenu *menu, const QString &text, int code, const QPixmap &icon);
    void DeleteFirstSelected();
    void OpenLocalFolder(const TransferFileInfo &task);
    void OpenLocalFile(const TransferFileInfo &task);
    void OpenCloudFolder(const TransferFileInfo &task);
    QString CloudFolderId(const TransferFileInfo &task) const;
    void Toast(const QString &text, int kind);

    int m_direction;
    QWidget *m_header = nullptr;
    QLabel *m_totalSpeed = nullptr;
    CLabelButton *m_buttons[4] = {};
    QPixmap m_iconStop;
    QPixmap m_iconStart;
    QPixmap m_iconOpen;
    QPixmap m_iconDelete;
    CTransferListView *m_list = nullptr;
    int m_loadTimerId = 0;
    int m_noticeTimerId = 0;
};
