#pragma once

#include "client/widgets/CListView.h"

#include <QHash>

class CFileNode;
class QAction;
class RowOrderHold;
struct TransferTaskEntry;

// The transfer tasks of one direction, read from the store: running tasks
// first, each group newest first; tasks of the document preview ("pdf" in
// the id) are never listed; while the pointer is over the list, the rows
// stay where they are (RowOrderHold). Once a second a visible list reloads
// and repaints its rows, and finished tasks are counted to announce new
// completions.
// Row actions leave as operation records (TransferOperations).
class CTransferListView : public CListView
{
    Q_OBJECT
public:
    // Action data of `triggered`: the task list page's menu codes.
    static const int kOpenLocalFolder = 3;
    static const int kOpenFile = 4;
    static const int kOpenCloudFolder = 9;
    static const int kTickMs = 1000;

    CTransferListView(QWidget *parent, int itemWidth, int itemHeight, int direction);
    ~CTransferListView() override;

    // Reloads the entries; reset also re-takes the finished count, scrolls
    // to the top and clears the selection.
    void Refresh(bool reset);
    int CountFinished() const;
    // Repaints the pooled rows from fresh records and tells the total speed.
    void UpdateRows();
    // The rows alone: one record read per visible row.
    void RepaintRows();

    int GetDirection() const { return m_direction; }
    int GetLastFinished() const { return m_lastFinished; }
    // The tick's period; tests lengthen it and tick by hand.
    static void SetTickPeriodForTest(int ms);
    void TickForTest() { OnTick(); }

    void CreateItem() override;
    void FillItems() override;
    void OnScrollTo(int value) override;
    void OpenSelected() override;
    void OpenItem(QString id) override;

signals:
    void notifyMessage(QString msg, int type);
    void triggered(QAction *pAction);
    void transferSuccess(int count);
    // The total speed of the running tasks, in MB/s, at each repaint.
    void totalSpeedChanged(float speed);

public slots:
    void OnViewDetail();
    void OnDelete();
    void OnStop();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void OnTick();
    void HandleAction(const QString &id, int mode);
    void OpenDetailLink(const QString &id, const QString &link);
    void OpenAppeal(const QString &id);
    void Trigger(int data, const QString &text);
    QList<TransferTaskEntry> ReadTasks() const;
    static int CountFinished(const QList<TransferTaskEntry> &tasks);
    void SetEntries(const QList<TransferTaskEntry> &tasks, bool reset);
    void ClearEntries();
    static bool IsHidden(const QString &taskId);
    static bool IsFinished(int status);

    int m_direction;
    int m_timerId = 0;
    // -1 until the store has loaded.
    int m_lastFinished = -1;
    // The listed entries by task id; nodes are reused from one reload to the
    // next, the stamp telling which ones the last reload listed.
    struct Entry
    {
        CFileNode *node = nullptr;
        int stamp = 0;
    };
    QHash<QString, Entry> m_entries;
    int m_stamp = 0;
    RowOrderHold *m_hold;
};
