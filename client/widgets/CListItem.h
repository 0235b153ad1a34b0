#pragma once

#include <QObject>
#include <QString>

class CCustomContainer;
class QListWidget;
class QListWidgetItem;

// Base of every list row: one entry of the inner list and the widget that
// fills it. Rows are pooled and rebound to other entries as the list scrolls.
class CListItem : public QObject
{
    Q_OBJECT
public:
    CListItem(QListWidget *list, int width, int height);
    ~CListItem() override;

    virtual void SetSelected(bool selected);
    virtual void UpdateThumb();

    QString GetId() const;
    void SetId(const QString &id);
    bool IsSelected() const;
    // The mark of a find's match: a look of its own, neither selected nor ticked.
    void SetMatched(bool matched);
    bool IsMatched() const;
    CCustomContainer *GetWidget() const { return m_widget; }
    QListWidgetItem *GetListItem() const { return m_item; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    CCustomContainer *m_widget;
    QListWidgetItem *m_item;
    QListWidget *m_list;
    int m_width;
    int m_height;
};
