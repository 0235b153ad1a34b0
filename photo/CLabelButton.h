#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>

namespace photo {

// The photo viewer's button: a label that paints either a rounded colour
// button with its text or one of four pictures (normal, hover, pressed,
// disabled). A release after a press on it emits clicked(), whichever mouse
// button and wherever the pointer is; a disabled button emits nothing.
class CLabelButton : public QLabel
{
    Q_OBJECT
public:
    explicit CLabelButton(QWidget *parent = nullptr);

    // Pictures by name at the screen's scale (WidgetHooks::ScaledImage); an
    // empty disabled name draws nothing while disabled.
    void SetImages(const QString &normal,
                   const QString &hover,
                   const QString &pressed,
                   const QString &disabled);
    void SetColors(const QColor &normal,
                   const QColor &hover,
                   const QColor &pressed,
                   const QColor &textNormal,
                   const QColor &textHover);
    void SetBorderColors(const QColor &normal, const QColor &hover, const QColor &disabled);
    void SetTextColors(const QColor &normal, const QColor &hover, const QColor &disabled);
    void SetText(const QString &text);
    QString Text() const { return m_text; }
    // Disabling also drops the hover look.
    void SetEnabled(bool enabled);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void PaintBackground(QPainter &painter);
    // The left edge of the text: beside a picture, or 0.
    int PaintPicture(QPainter &painter);
    void PaintText(QPainter &painter, int left);

    bool m_hover = false;
    bool m_pressed = false;
    QPixmap m_normal;
    QPixmap m_hoverPixmap;
    QPixmap m_pressedPixmap;
    QPixmap m_disabled;
    bool m_colorMode = true;
    QColor m_background = Qt::white;
    QColor m_backgroundHover = Qt::white;
    QColor m_backgroundPressed = Qt::white;
    QColor m_backgroundDisabled = Qt::transparent;
    int m_fontSize;
    QColor m_textNormal = Qt::white;
    QColor m_textHover = Qt::white;
    QColor m_textDisabled = Qt::white;
    bool m_border = false;
    QColor m_borderNormal = Qt::white;
    QColor m_borderHover = Qt::white;
    QColor m_borderDisabled = Qt::white;
    double m_radius = 4.0;
    QString m_text;
};

} // namespace photo
