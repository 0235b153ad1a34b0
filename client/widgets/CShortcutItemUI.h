#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

// One shortcut folder as a card of the shortcut-folder settings: dragged by
// its body to another slot, pinned by its "置顶" button, removed by its close
// mark. While dragged, a half-transparent copy follows the pointer and the
// dialog moves the placeholder from slot to slot.
class CShortcutItemUI : public QWidget
{
    Q_OBJECT
public:
    // The index a drag copy carries.
    static constexpr int kDragCopyIndex = -1;

    CShortcutItemUI(QWidget *parent,
                    const QString &name,
                    const QString &fileId,
                    double sort,
                    QWidget *container,
                    int index);
    ~CShortcutItemUI() override;

    static int GetItemWidth() { return 175; }
    static int GetItemHeight() { return 50; }

    void SetDragging(bool dragging);
    bool IsDragging() const { return m_dragging; }
    // Exchanges what the two cards show; their slots stay.
    void Swap(CShortcutItemUI *other);
    // Ends a running drag as a release would.
    void CancelDrag();

    QString GetName() const { return m_name; }
    QString GetFileId() const { return m_fileId; }
    double GetSort() const { return m_sort; }
    int GetIndex() const { return m_index; }
    CShortcutItemUI *GetDragCopy() const { return m_dragCopy; }
    // Hit areas as the last paint placed them.
    QRect GetSetTopRect() const { return m_setTopRect; }
    QRect GetCloseRect() const { return m_closeRect; }

signals:
    void dragStart(int index, CShortcutItemUI *draging, QPoint pt);
    void dragEnd(int index);
    void closeLabel(QString fileId);
    void setTop(QString fileId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void UpdateHitArea(QPoint pt);
    void EndDrag();
    void PlaceHitAreas();
    void PaintFace(QPainter &painter);
    void PaintHoverControls(QPainter &painter);

    QString m_name;
    QString m_fileId;
    double m_sort;
    bool m_inDragArea = false;
    bool m_inCloseArea = false;
    bool m_inSetTopArea = false;
    bool m_hovered = false;
    bool m_dragging = false;
    QRect m_setTopRect;
    QRect m_closeRect;
    bool m_pressing = false;
    QPoint m_pressPos;
    QWidget *m_container;
    int m_index;
    CShortcutItemUI *m_dragCopy = nullptr;
};
