#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QStringList>

namespace player {

// The player's label button: three images (normal, hover, pressed), or a
// rounded rectangle in colours with a text, and a hover tip.
class CLabelButton : public QLabel
{
    Q_OBJECT
public:
    explicit CLabelButton(QWidget *parent = nullptr);

    // Pictures by name through the program's lookup (WidgetHooks::Image).
    void SetBackgroundImages(const QString &normal, const QString &hover, const QString &pressed);
    // The same at the screen's scale (WidgetHooks::ScaledImage).
    void
    SetScaledBackgroundImages(const QString &normal, const QString &hover, const QString &pressed);
    void SetColors(const QColor &normal,
                   const QColor &hover,
                   const QColor &pressed,
                   const QColor &textNormal,
                   const QColor &textHover);
    void SetText(const QString &text) { setText(text); }
    void SetTipText(const QString &text) { m_tip = text; }
    QString GetTipText() const { return m_tip; }
    void SetTabMarked(bool marked);
    void SetType(int type);
    int GetType() const { return m_type; }
    bool IsHovered() const { return m_hovered; }
    // The image the button paints now (null in colour mode).
    QPixmap CurrentImage() const { return m_current; }

signals:
    void clicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void SetImages(const QPixmap &normal, const QPixmap &hover, const QPixmap &pressed);
    void ApplyColorStyle(const QColor &background, const QColor &text);

    QPixmap m_normal;
    QPixmap m_hover;
    QPixmap m_pressed;
    QPixmap m_current;
    int m_type = -1;
    bool m_colorMode = false;
    QColor m_normalBackground = Qt::white;
    QColor m_hoverBackground = Qt::white;
    QColor m_pressedBackground = Qt::white;
    QColor m_normalText = Qt::white;
    QColor m_hoverText = Qt::white;
    bool m_hovered = false;
    QString m_tip;
    // The names of the pictures SetBackgroundImages set last.
    QStringList m_files;
};

} // namespace player
