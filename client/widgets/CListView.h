#pragma once

#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>

class CListItem;
class CNode;
class CustomListWidget;
class QKeyEvent;
class QLabel;
class QListWidgetItem;
class QScrollBar;

// Base of every list: shows entries through a pool of rows no larger than the
// viewport holds, scrolls with its own bar and keeps the selection as entry ids,
// so that it survives scrolling and paging. Subclasses supply the rows
// (CreateItem) and bind entries to them (FillItems).
//
// View modes: 0 list, 1 icon grid, 2 list with a frame. A page hosting a view
// gets its `empty` signal in a slot OnEmpty(int mode, bool isempty) when it has one.
class CListView : public QWidget
{
    Q_OBJECT
public:
    CListView(QWidget *parent, int itemWidth, int itemHeight);
    ~CListView() override;

    // The view does not own the entries.
    void SetData(const QList<CNode *> &entries, bool reset, bool notifyEmpty);
    void SetViewMode(int mode, int itemWidth, int itemHeight);
    void SetRightMargin(int margin);
    // Room kept free above the rows (for a bar over them).
    void SetTopInset(int inset) { m_topInset = inset; }
    int GetTopInset() const { return m_topInset; }
    int GetViewMode() const { return m_viewMode; }
    // Items per row of the icon grid, as of its last layout.
    int GetColumns() const { return m_columns; }

    QList<CListItem *> GetSelectedItems(QStringList *ids) const;
    CListItem *GetItemById(const QString &id) const;
    CNode *GetDataById(const QString &id) const;
    void GetItemIds(QStringList *ids) const;
    QStringList GetSelectedIds() const { return m_selectedIds; }
    // Whether a row lies under pos (in the view's coordinates).
    bool HasItemAt(const QPoint &pos) const { return !RowIdAt(pos).isEmpty(); }
    bool HasFocus() const;

    void SelectAll(bool select, bool notify);
    void SelectFirst();
    void ClearSelection();
    void ClearSelectedIds();
    void SetItemSelected(const QString &id, bool select);
    void SelectRange(const QString &fromId, const QString &toId);
    void ShiftSelect(const QString &id);
    void SyncSelection();
    void SelectPrevious(bool extend, int step);
    void SelectNext(bool extend, int step);
    void ScrollToId(const QString &id);
    // Marks the next (direction 1) or previous match of key in the names and
    // returns its ordinal; counter gets "ordinal/total".
    int SerialFind(const QString &key, int direction, QString *counter);
    // The match the last find marked while its mark shows and nothing is
    // selected; empty otherwise.
    QString MarkedMatchId() const;

    void Relayout();
    void RemoveItems(int count);

    virtual void UpdateLayout();
    virtual void CreateItem();
    virtual void FillItems();
    virtual void OnScrollTo(int value);
    virtual void OpenSelected();
    virtual void OpenItem(QString id);
    virtual void OnViewModeChanged();
    virtual void UpdateSelectionText();

signals:
    void selectChange(bool allSelected, int selectNum);
    void empty(int mode, bool isempty);
    void shortcutActived(QKeyEvent *event, int id);

public slots:
    void OnValueChanged(int value);
    void OnItemSelectionChanged();
    void OnItemPressed(QListWidgetItem *item);
    void OnItemDoubleClicked(QListWidgetItem *item);
    void OnDragMove(QString id);
    void OnDragLeave();
    void OnClearSelection();
    void OnBeginScroll(bool down);
    void OnEndScroll();
    void OnShortcutActived(QKeyEvent *event, int id);
    // The rows' controls carry their entry's id as user value; rows of every
    // list connect them to these.
    void OnCheckClick();
    void OnNameClick();
    void OnDetailNameClick();
    void OnNamePressed();

protected:
    void timerEvent(QTimerEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

    // For subclasses: CreateItem appends its new row; FillItems binds rows
    // through BindRows, which also drops the rows left without an entry.
    void AppendItem(CListItem *item);
    void BindRows(const std::function<void(CListItem *, CNode *)> &bind);
    CustomListWidget *GetList() const { return m_list; }
    QScrollBar *GetScrollBar() const { return m_scrollBar; }
    const QList<CListItem *> &GetItems() const { return m_items; }
    const QList<CNode *> &GetEntries() const { return m_entries; }
    int GetItemWidth() const { return m_itemWidth; }
    int GetItemHeight() const { return m_itemHeight; }
    int GetVisibleCount() const { return m_visibleCount; }
    // The selection counter under the list.
    void SetCountText(const QString &text);
    void ClearFindKey() { m_findKey.clear(); }

private:
    bool IsIconMode() const;
    bool IsSingleSelection() const;
    void ApplyModeSettings(int mode);
    int RelayoutCapacity();
    void UpdateListRange(int capacity);
    void UpdateGridRange();
    int IndexOf(const QString &id) const;
    QString FirstSelectedId() const;
    QString RowIdAt(const QPoint &pos) const;
    void Step(bool forward, bool extend, int step);
    void StepTo(int target);
    int FindForward(int from) const;
    int FindBackward(int from) const;
    bool FindMatches(int index) const;
    void MarkMatch(int index);
    void OnAutoScrollTick();

    // Rows that went from the entries leave the selection with them, so that
    // no command acts on an item the list no longer shows. True when any left.
    bool DropUnlistedSelection();
    // The id list keeps the order; the set answers membership for large lists.
    void SetSelectedIds(const QStringList &ids);
    void AddSelectedId(const QString &id);
    void RemoveSelectedId(const QString &id);
    bool IsIdSelected(const QString &id) const { return m_selectedSet.contains(id); }

    CustomListWidget *m_list;
    QLabel *m_countLabel;
    QScrollBar *m_scrollBar;
    QList<CListItem *> m_items;
    QList<CNode *> m_entries;
    QStringList m_selectedIds;
    QSet<QString> m_selectedSet;
    int m_timerId = 0;
    int m_itemWidth = 0;
    int m_itemHeight = 0;
    int m_visibleCount = 0;
    int m_columns = 0;
    int m_rows = 0;
    int m_rightMargin = 0;
    int m_topInset = 0;
    bool m_scrollDown = true;
    int m_viewMode = 0;
    QString m_findKey;
    int m_findPos = 0;
    int m_findTotal = 0;
    int m_serialFound = 0;
};
