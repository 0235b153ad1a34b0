#pragma once

#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QVariant>

// A painted label chip: colour picture, name and, when closable, a close
// cross. A draggable chip moves with the mouse inside the drag area of its
// parent (see LabelDragArea); one that is not draggable reports clicks.
class CFileLable : public QLabel
{
    Q_OBJECT
public:
    explicit CFileLable(QWidget *parent = nullptr);

    int GetType() const { return m_type; }
    QString GetName() const { return m_name; }
    QRect GetRect() const { return m_rect; }
    // 1 red, 2 orange, 3 yellow, 4 green, 5 blue, 6 purple, 7 gray; else white.
    void SetType(int type) { m_type = type; }
    void SetName(const QString &name) { m_name = name; }
    // The label id, sent as text with `clicked`.
    void SetData(const QVariant &data) { m_data = data; }
    QVariant GetData() const { return m_data; }
    // A rectangle the owner keeps for its own layout.
    void SetRect(const QRect &rect) { m_rect = rect; }
    void SetFlags(bool closable, bool draggable);
    // The preferred width; the owner sets the height.
    int GetWidth() const;

signals:
    void dragStart(QString name, int type, QRect rcLable);
    void dragEnd();
    void closeLabel(CFileLable *label);
    void clicked(QString name, int type, QString id);

protected:
    void enterEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void UpdateCursor(const QPoint &pos);
    QRect BodyRect() const;
    QRect CloseRect() const;
    QString PictureName() const;
    QPoint Clamped(QPoint topLeft) const;

    bool m_closable = false;
    int m_type = 0;
    QString m_name;
    bool m_overBody = false;
    bool m_overClose = false;
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_startPos;
    QRect m_rect;
    bool m_draggable = false;
    QVariant m_data;
};
