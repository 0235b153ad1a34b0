#pragma once

#include <QLabel>

namespace player {

// A white clickable text label: hand cursor over its text, clicked() on a
// release where it was pressed.
class CTextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CTextLabel(QWidget *parent = nullptr);

    // White, unchanged under the pointer, unless set; an empty hover colour keeps the normal one.
    void SetTextColors(const QString &normal, const QString &hover);
    bool IsHovered() const { return m_hover; }

signals:
    void clicked();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect ActiveArea() const;
    void SetHover(bool hover);

    QString m_normalColor;
    QString m_hoverColor;
    bool m_hover = false;
    bool m_pressed = false;
};

} // namespace player
