/*
 * Keeps the button's whole look in fields that the setters change and painting reads, so setters
 * can be combined. Background images give the picture before the text and icons the one after it,
 * and a button may carry both. In each picture set the Normal entry decides whether the set is
 * drawn at all, and the other entries replace it as the state changes.
 */
#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QVariant>

// The program's general button: a label that paints itself as a text button,
// an icon button, a tab or a tool button from its hovered, pressed, checked
// and enabled flags, with an optional count badge and hover tip.
class CLabelButton : public QLabel
{
    Q_OBJECT
public:
    // With passMouseEvents set, presses and releases are handled here and then left for the parent
    // as well.
    explicit CLabelButton(QWidget *parent = nullptr, bool passMouseEvents = false);

    void SetText(const QString &text);
    void SetTextTop(int top);
    // A value kept for the button's user; painting and events do not read it.
    void SetData(const QVariant &data);
    QVariant GetData() const { return m_data; }
    void SetTipText(const QString &text);

    // The hover text colour also serves the checked state.
    void SetColors(const QColor &normal,
                   const QColor &hover,
                   const QColor &pressed,
                   const QColor &textNormal,
                   const QColor &textHover);
    void SetTextColors(const QColor &normal, const QColor &hover);
    // Also switches the outline on, and no setter switches it off again.
    void SetBorderColors(const QColor &normal, const QColor &hover);
    void SetRadius(double radius);
    void SetBottomBar(bool on);
    bool HasBottomBar() const { return m_bottomBar; }

    void SetBackgroundImages(const QString &normal,
                             const QString &hover,
                             const QString &pressed,
                             const QString &disabled = QString());
    void SetBackgroundPixmaps(const QPixmap &normal, const QPixmap &hover, const QPixmap &pressed);

    void SetIcons(const QString &normal,
                  const QString &hover,
                  const QString &pressed,
                  const QString &disabled = QString());
    void SetIconOnly(const QString &normal, const QString &hover, const QString &pressed);
    // Side of the square for pictures beside text or centred; a picture that fills the widget
    // ignores it.
    void SetIconSize(int size);
    // Hides the leading image and the trailing icon alike, without dropping the pixmaps, and the
    // text moves into the freed room.
    void SetIconHidden(bool hidden);
    void SetVerticalStyle(const QString &normal, const QString &hover, const QString &pressed);

    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }
    // Unlike QWidget::setEnabled, this also greys the text.
    void SetEnabled(bool enabled);
    void ResetState();
    void SetNoHandCursor();
    void SetBadgeCount(int count);
    int GetBadgeCount() const { return m_badgeCount; }

signals:
    void clicked();
    void entered();
    void leaved();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The values index the picture arrays, so their order and number must match the array sizes.
    // m_background has no Disabled entry and must not be indexed with it.
    enum Look { Normal, Hover, Pressed, Disabled };

    Look PixmapLook() const;
    void UseImages();
    void PaintBackground(QPainter &painter);
    int PaintLeadingImage(QPainter &painter);
    int PaintText(QPainter &painter, int textStart);
    void PaintTrailingIcon(QPainter &painter, int iconStart);
    void PaintBadge(QPainter &painter);
    // PaintText reserves room by this same test, so text and icon agree on whether there is one.
    bool TrailingIconShown() const { return !m_icons[Normal].isNull() && !m_imagesHidden; }

    bool m_checked = false;
    bool m_hovered = false;
    bool m_pressed = false;
    int m_iconSize = 14;
    int m_textTop = 0;
    QVariant m_data;
    bool m_bottomBar = false;
    bool m_imagesHidden = false;
    QPixmap m_images[4];
    QPixmap m_icons[4];
    bool m_colorMode = true;
    QColor m_background[3] = {Qt::transparent, Qt::transparent, Qt::transparent};
    int m_fontPointSize;
    QColor m_textNormal = Qt::white;
    QColor m_textHover = Qt::white;
    bool m_border = false;
    QColor m_borderNormal = Qt::white;
    QColor m_borderHover = Qt::white;
    double m_radius = 4.0;
    QString m_tipText;
    bool m_enabled = true;
    bool m_passMouseEvents;
    bool m_iconOnly = false;
    bool m_vertical = false;
    bool m_noHandCursor = false;
    // Zero or less draws no badge.
    int m_badgeCount = 0;
};
