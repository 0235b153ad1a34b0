#pragma once

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QVector>

// One entry of a navigation column: icon, caption, selected and hover looks
// and, in label mode, an edit and a delete mark that show on hover. The
// caption is the label's text. A parent is required: the entry takes its width.
class NaviatorItem : public QLabel
{
    Q_OBJECT
public:
    explicit NaviatorItem(QWidget *parent);
    ~NaviatorItem() override;

    void SetIcon(const QString &name) { m_icon = name; }
    QString GetIcon() const { return m_icon; }
    void SetSelectedIcon(const QString &name) { m_selectedIcon = name; }
    void SetId(const QString &id) { m_id = id; }
    QString GetId() const { return m_id; }
    void SetLabelMode(bool on) { m_labelMode = on; }
    void SetRadius(double radius) { m_radius = radius; }
    // Also squares the corners.
    void SetMargins(int left, int gap);
    static int GetItemWidth() { return 120; }

    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }
    // Places the child items below this one; returns the height this item
    // and its children take, with a one-pixel gap.
    int LayoutChildren();
    // The child shares this item's parent, is stacked below it and is
    // deleted with it; its selection reads as this item's.
    void AddChildItem(NaviatorItem *child);

signals:
    void clicked(NaviatorItem *item);
    void selected(NaviatorItem *item, bool isclicked);
    void editClicked(NaviatorItem *item);
    void deleteClicked(NaviatorItem *item);
    void moveOut(QString id);

public slots:
    void onChildItemSelected(NaviatorItem *item, bool isclicked);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Where the label-mode marks lie; hit whether or not they show.
    QRect EditRect() const;
    QRect DeleteRect() const;
    bool Active() const { return m_selected || m_hovered; }
    // The hover look from where the pointer is now.
    void ReadHover();
    QString IconName() const;
    void DrawIcon(QPainter &painter);
    void DrawCaption(QPainter &painter);

    QVector<QPointer<NaviatorItem>> m_childItems;
    QString m_icon;
    QString m_selectedIcon;
    QColor m_normalBackground = Qt::white;
    QColor m_activeBackground{245, 245, 245};
    QColor m_normalText{110, 110, 110};
    QColor m_activeText{39, 119, 248};
    int m_pointSize;
    double m_radius = 4.0;
    bool m_selected = false;
    bool m_hovered = false;
    QString m_id;
    bool m_labelMode = false;
    int m_leftMargin = 25;
    int m_gap = 12;
};
