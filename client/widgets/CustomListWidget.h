#pragma once

#include <QListWidget>

class QKeyEvent;

// The inner list of a CListView. It leaves selection, dragging, wheel and keys
// to the view and only reports what the pointer and the keyboard do.
class CustomListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit CustomListWidget(QWidget *parent = nullptr);

    // The rows show other entries now: a double-click whose first press came
    // before opens nothing and selects nothing.
    void ForgetPress() { m_pressedId.clear(); }

signals:
    void dragEnter();
    void dragLeave();
    void dragMove(QString id);
    void beginScroll(bool down);
    void endScroll();
    void cleanSelection();
    void shortcutActived(QKeyEvent *event, int id);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void ReportEdge(const QPoint &pos);

    bool m_pressed = false;
    // The entry of the row the last press came to: rows are rebound to other
    // entries, so the row itself does not tell.
    QString m_pressedId;
};
