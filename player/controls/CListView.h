#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QScrollBar;

namespace player {

class CListItem;
class CNode;

// The base of the player's lists: entries of any number shown through a pool
// of only as many rows as fit, its own 4-pixel scroll bar whose value is the
// first entry shown, and a selection kept as entry ids so it follows the
// entries rather than the rows.
class CListView : public QWidget
{
    Q_OBJECT
public:
    CListView(QWidget *parent, int itemWidth, int itemHeight);
    ~CListView() override;

    void SetData(const QList<CNode *> &entries, bool reset);
    void Refresh();
    void SetRightMargin(int margin) { m_rightMargin = margin; }
    void RemoveItems(int count);
    void CollectSelectedIds();
    void SyncSelection();
    void ClearSelection();
    void SetItemSelected(const QString &id, bool select);
    void SelectRange(const QString &fromId, const QString &toId);
    CListItem *GetItemById(const QString &id) const;
    CNode *GetDataById(const QString &id) const;
    QList<CListItem *> GetSelectedItems(QStringList &ids);
    void ScrollToId(const QString &id);
    void SelectPrevious(bool extend);
    void SelectNext(bool extend);

    QListWidget *List() const { return m_list; }
    QScrollBar *ScrollBar() const { return m_scrollBar; }
    const QList<CListItem *> &Rows() const { return m_rows; }
    const QList<CNode *> &Entries() const { return m_entries; }
    QStringList SelectedIds() const { return m_selectedIds; }

signals:
    void selectChange(bool allSelected, int selectNum);
    void itemSelected(QString id);

public slots:
    void OnValueChanged(int value);
    void OnItemSelectionChanged();
    void OnItemPressed(QListWidgetItem *item);

protected:
    virtual void UpdateLayout();
    virtual void CreateItem() {}
    virtual void FillItems() {}
    virtual void OnScrollTo(int) {}
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    void Relayout();
    // The entry index bound to pooled row 0, or -1 when nothing is bound.
    int FirstShown() const;
    // Binds entries to the pooled rows from the scroll value on and removes
    // the rows left over; bind fills one row with one entry.
    template<typename Row, typename Bind>
    void BindRows(Bind bind);
    int VisibleRows() const;

    QListWidget *m_list = nullptr;
    QScrollBar *m_scrollBar = nullptr;
    QList<CListItem *> m_rows;
    QList<CNode *> m_entries;
    QStringList m_selectedIds;
    int m_itemWidth = 1;
    int m_itemHeight = 1;
    int m_shownRows = 0;
    int m_rightMargin = 0;

private:
    void Step(bool forward, bool extend);
    int IndexOf(const QString &id) const;
};

template<typename Row, typename Bind>
void CListView::BindRows(Bind bind)
{
    const int first = FirstShown();
    int bound = 0;
    if (first >= 0) {
        for (; bound < m_shownRows && bound < m_rows.size() && first + bound < m_entries.size();
             ++bound)
            bind(static_cast<Row *>(m_rows[bound]), m_entries[first + bound]);
    } else {
        bound = m_rows.size();
    }
    if (bound < m_rows.size())
        RemoveItems(m_rows.size() - bound);
}

} // namespace player
