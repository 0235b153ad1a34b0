#pragma once

#include <QWidget>

// One row of the "更多" popup of the shortcut bar; the folder that is open
// shows blue with white text.
class CShortcutItemSimpleUI : public QWidget
{
    Q_OBJECT
public:
    CShortcutItemSimpleUI(QWidget *parent,
                          const QString &name,
                          const QString &fileId,
                          bool selected);

    // At most 100 pixels.
    int GetItemWidth() const;
    static int GetItemHeight() { return 30; }

signals:
    void clickLabel(QString fileId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_name;
    QString m_fileId;
    bool m_hovered = false;
    bool m_selected;
};
