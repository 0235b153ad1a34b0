#pragma once

#include "ToolItemInfo.h"

#include <QList>
#include <QRect>
#include <QVector>
#include <QWidget>

class QPainter;

// The command strip above a list page: icon-and-text items painted by the bar
// itself, fitted from the left; what does not fit is neither drawn nor hit.
// Commands 5 and 6 are star and unstar, which the bar can swap in place.
class CToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit CToolBar(QWidget *parent = nullptr);

    void AddItem(ToolItemInfo item);
    // The sum of the widths of the items that are not hidden.
    int GetTotalWidth();
    void SetItemHidden(int command, bool hidden);
    // Also shows the item again.
    void SetItemText(int command, const QString &text);
    void SetCurrentItem(int command);
    // 1: the item becomes "unstar" (6); anything else: "star" (5).
    void SetStarState(int starred);
    // An inactive bar paints nothing and ignores the mouse.
    void SetHasSelection(bool active);
    bool HasSelection() const { return m_active; }
    const QList<ToolItemInfo> &GetItems() const { return m_items; }

signals:
    void selected(int command);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    static int ItemWidth(const ToolItemInfo &item);
    void UpdateWidths();
    int CountFitting() const;
    // Per item, its rectangle among the fitting ones; null when hidden or not fitting.
    QVector<QRect> ItemRects() const;
    int NextShown(int index) const;
    void UpdateHover(const QPoint &pos);
    void DrawItem(QPainter &painter, const QRect &rect, int index);

    QList<ToolItemInfo> m_items;
    bool m_active = false;
    // Set by each paint: how many leading items fit.
    int m_visibleCount = 0;
    int m_hoverIndex = -1;
};
