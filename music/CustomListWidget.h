#pragma once

#include <QListWidget>

namespace music {
// The inner list of the music player's list view. The view keeps its own
// scroll bar and selection, so the list only reports what the pointer, the
// wheel and the clipboard keys do.
class CustomListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit CustomListWidget(QWidget *parent = nullptr);

signals:
    // The left button is held over the row of this entry id.
    void dragMove(QString id);
    void dragLeave();
    // One wheel notch; the view scrolls its own bar.
    void scroll(bool down);
    void copyRequested();
    void pasteRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_pressed = false;
};
} // namespace music
