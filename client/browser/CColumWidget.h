#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class CFileView;
class FolderSource;
class QKeyEvent;
class QTimerEvent;

// The column view of the files page: the open path as side-by-side folder
// lists, one folder per column, the deepest folders shown when the path is
// longer than the columns that fit. Most of the columns' signals go on to
// the page that holds the container.
class CColumWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kColumns = 5;
    static constexpr int kColumnWidth = 300;
    static constexpr int kPollMs = 200;
    static constexpr int kRetryMs = 50;

    // The columns list the folders of source (which outlives them); a picker's
    // show folders only, with the files its extensions pass.
    CColumWidget(QWidget *parent, FolderSource *source, bool foldersOnly);
    ~CColumWidget() override;

    void OpenPath(QString id, bool refresh);
    // The page's own move of the current column (a folder opened by id).
    void ShowInCurrentColumn(const QString &id);
    void Relayout(bool refresh);
    CFileView *GetCurrentView();
    bool FocusPrevColumn();
    bool FocusNextColumn();
    // Returns whether the container was visible.
    bool Reset();
    void SetSelectionMode(int mode);
    void SetExtensions(QStringList extensions);

    const QList<CFileView *> &GetColumns() const { return m_columns; }
    const QStringList &GetPath() const { return m_path; }
    int GetColumnCount() const { return m_columnCount; }

signals:
    void empty(int mode, bool isempty);
    void shortcutActived(QKeyEvent *keyEvt, int id);

public slots:
    void OnItemSelected(bool a, int b);
    void OnOpen(QString id, QString parentId);
    void OnDeleteFinished(QStringList listIds);
    void OnEmpty(int mode, bool isempty);
    void OnShortcutActived(QKeyEvent *keyEvt, int id);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void CreateColumns();
    void WireColumn(CFileView *column);
    void FillColumns(bool refresh);
    bool TryOpenPendingPath();
    void SetCurrentColumnById(const QString &id);
    bool FocusColumn(int step);
    void StopRetry();

    QList<CFileView *> m_columns;
    QStringList m_path;
    CFileView *m_current = nullptr;
    CFileView *m_lastActive = nullptr;
    int m_retryTimer = 0;
    QString m_pendingId;
    bool m_pendingRefresh = false;
    // Where the page moved the current column while the pending folder loaded.
    QString m_movedId;
    FolderSource *m_source;
    bool m_foldersOnly;
    int m_pathCount = 0;
    int m_columnCount = 0;
    int m_pollTimer = 0;
    QStringList m_extensions;
};
