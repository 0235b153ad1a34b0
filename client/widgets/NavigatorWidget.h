#pragma once

#include <QVector>
#include <QWidget>

class NaviatorItem;

// A column of navigation entries that keeps exactly one of them current once
// it holds any, and reports changes of the current entry.
class NavigatorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NavigatorWidget(QWidget *parent = nullptr);

    // The first item becomes current silently. The navigator owns the items.
    void AddItem(NaviatorItem *item);
    // Stacks the items from the top, each as wide as the navigator.
    void Relayout();
    int IndexOf(NaviatorItem *item) const;
    // Emits both signals; an index out of range does nothing.
    void SelectIndex(int index);
    // The same change of current item without any signal.
    void SetCurrentIndex(int index);
    void UpdateSelection();
    NaviatorItem *CurrentItem() const { return m_current; }

signals:
    void curitemchanged(NaviatorItem *item);
    void curitemselected(NaviatorItem *item);

public slots:
    void onChildItemSelected(NaviatorItem *item, bool isclicked);

private:
    void MakeCurrent(NaviatorItem *item);

    QVector<NaviatorItem *> m_items;
    NaviatorItem *m_current = nullptr;
};
