#pragma once

#include "client/browser/FileRowHost.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/widgets/CListView.h"

#include <QStringList>

class CFindWnd;
class FolderSource;
class QPaintEvent;
class QTimerEvent;

// The list of one folder of its source (a cloud folder of the drive, or a
// local folder for the upload picker), in the detail (0), thumbnail (1) or
// compact (2) layout.
// It keeps its own copy of the folder, binds the visible children to pooled
// rows, and polls the folder model until a page it asked for has arrived. The
// operations on the selection change the copy at once and drop the folders
// they touched from the model, so that those are read again.
class CFileView : public CListView, public FileRowHost
{
    Q_OBJECT
public:
    // How often the view looks for a page it asked the model for.
    static constexpr int kLoadPollMs = 50;

    // The source outlives the view.
    CFileView(QWidget *parent, int itemWidth, int itemHeight, FolderSource *source);
    ~CFileView() override;

    // Folders only, with the files the extension filter passes; else every child.
    void SetFoldersOnly(bool foldersOnly) { m_foldersOnly = foldersOnly; }
    void SetExtensionFilter(const QStringList &filter) { m_extensionFilter = filter; }
    void SetOpenedId(const QString &id) { m_openedId = id; }
    QString GetOpenedId() const override { return m_openedId; }
    // 1 single selection, anything else extended.
    void SetSelectionMode(int mode);
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    FolderSource *GetSource() const { return m_source; }

    // Navigation. SetNavPosition returns whether anything is shown or asked for.
    bool
    SetNavPosition(QString id, int page, bool reload, QString scopeId, QString key, int filterType);
    void Reload(QString id, bool reload);
    void OpenFolder(QString id);
    void OpenParentOfSelected();
    void Refill(bool reset);
    bool FillData();
    QString GetDirId() const { return m_request.cid; }
    FileListRequest GetRequest() const { return m_request; }
    const CDirNode &GetFolder() const { return m_folder; }

    // Selection queries over the selected children; unknown ids are skipped.
    bool IsSelectedAllPrivate() const;
    bool IsSelectedAllMarked() const;
    bool IsSelectedAllBlocked() const;
    void GetSelectedFolderIds(QStringList *ids) const;

    void ShowFindWnd();
    void HideFindWnd();
    CFindWnd *GetFindWnd() const { return m_findWnd; }

    // Operations on the selection (CFileViewOperations.cpp).
    void DeleteSelected();
    void RenameSelected();
    void NewFolder();
    void DownloadSelected();
    // A companion program's command for a folder: 1 download, 2 delete.
    void OperateFiles(int operation, QString folderId, QString ids);
    void StarSelected(int star);
    void HideSelected(int hide);
    // 0 add, 1 reset, 2 replace, 3 remove.
    void LabelSelected(int action);
    // The share pre-check: 1 when the service warns of the files, else 0;
    // -1 without a selection.
    int SendShare(QString *error);
    void ShowProperty();
    void RemoveSelected();
    void DropCachedTree(QString id);
    bool GetSubtitleKey(QString id, QString *key) const;

    const QList<CNode *> &GetEntriesForTest() const { return GetEntries(); }
    bool IsLoadTimerRunningForTest() const { return m_loadTimer != 0; }
    bool IsRefreshTimerRunningForTest() const { return m_refreshTimer != 0; }

    void UpdateLayout() override;
    void CreateItem() override;
    void FillItems() override;
    void OnScrollTo(int value) override;
    void OpenSelected() override;
    void OpenItem(QString id) override;
    void OnViewModeChanged() override;
    void UpdateSelectionText() override;

signals:
    void opendir(QString id);
    void open(QString id, QString parentId);
    // type: 3 success, 2 failure, 1 refused by a limit, 0 information.
    void notifyMessage(QString msg, int type);
    void notifyMessage(QString msg);
    void updatePath();
    void deleteFinished(QStringList listIds);
    void newFolderFinished();
    void orderChanged(QString order, bool asc);

public slots:
    void OnThumbIconClick();
    void OnDetailNamePressed();
    void OnSimpleNameClick();
    void OnRenameFinished(QString id, QString new_name, QString old_name);
    void OnFind(QString key, int direction);

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    CNode *Child(const QString &id) const;
    QList<CNode *> ShownEntries() const;
    void RestartTimer(int *timer);
    void StopTimer(int *timer);
    void OnRefreshTimer();
    void OpenFile(CNode *child);
    QList<CNode *> SelectedChildren() const;
    // The find bar shown or hidden, by the view or by its own keys.
    void OnFindBarShown();
    void EndFind();
    int FindBarInset() const;

    // Operation helpers (CFileViewOperations.cpp).
    bool Confirm(const QString &text, const QString &tip);
    void FinishRename(const QString &id, const QString &name, QString *error);
    void FinishNewFolder(const QString &id, const QString &name, QString *error);
    bool AskDownload(const QStringList &ids, QString *folder, QString *name);
    bool AddDownload(CNode *node, const QString &folder, const QString &name);
    void DownloadByIds(const QString &folderId, const QStringList &ids);
    void DeleteByIds(const QString &folderId, const QString &ids);
    bool RunLabelDialog(int action, const QStringList &ids, QString *error);
    // The main window's shortcut bar fetches its folders again.
    void ReloadShortcutBar();

    CFindWnd *m_findWnd = nullptr;
    CDirNode m_folder;
    FileListRequest m_request;
    bool m_reloadFlag = false;
    int m_loadTimer = 0;
    int m_refreshTimer = 0;
    QString m_openedId;
    FolderSource *m_source;
    bool m_foldersOnly = false;
    bool m_active = false;
    QStringList m_extensionFilter;
    bool m_busy = false;
};
