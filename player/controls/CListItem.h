#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

namespace player {

// One pooled row of a CListView: a list item of the inner list and the row
// widget installed on it. A subclass builds the row's content.
class CListItem : public QObject
{
    Q_OBJECT
public:
    CListItem(QListWidget *list, int width, int height);
    ~CListItem() override;

    virtual void SetSelected(bool selected);
    QWidget *Widget() const { return m_widget; }
    QListWidgetItem *Item() const { return m_item; }
    QString GetId() const;

protected:
    QListWidget *m_list = nullptr;
    QListWidgetItem *m_item = nullptr;
    // The list may delete an item's widget itself when the item goes.
    QPointer<QWidget> m_widget;
    int m_width = 0;
    int m_height = 0;
};

} // namespace player
