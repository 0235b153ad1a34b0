#pragma once

#include "ShortcutBarItem.h"

#include <QList>
#include <QMap>
#include <QRect>
#include <QWidget>

class QPainter;

// The strip of shortcut-folder tabs, packed against its right end. Tabs that
// do not fit give way, from the end, to a "更多" entry that stands for them.
class CShortcutBar : public QWidget
{
    Q_OBJECT
public:
    // What `selected` sends for the "更多" entry.
    static const QString kMoreId;

    explicit CShortcutBar(QWidget *parent = nullptr);

    void SetShortcuts(const QList<ShortcutBarItem> &items);
    // The tabs the last paint left out, in order.
    QList<ShortcutBarItem> GetMoreItems() const;

signals:
    void selected(QString fileId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The hover index of the "更多" entry; no tab index takes it.
    static const int kMoreIndex = -2;

    int TabWidth(int index);
    int LastFitting();
    void DrawItem(QPainter &painter, const QRect &rect, int index);
    int IndexAt(const QPoint &pos) const;
    void ForgetRects();

    QList<ShortcutBarItem> m_items;
    int m_hoverIndex = -1;
    int m_lastShown = 0;
    // Filled by each paint, emptied when the list or the size changes, so
    // that nothing is hit before the bar has been painted again.
    QMap<int, QRect> m_rects;
    QRect m_moreRect;
};
