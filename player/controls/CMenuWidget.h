#pragma once

#include <QPixmap>
#include <QWidget>

namespace player {

// One entry of the player's dark pop-up menus, the default widget of a
// QWidgetAction; layout 1 puts the right text at the right edge.
class CMenuWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CMenuWidget(QWidget *parent = nullptr, int layout = 0);

    void SetItem(const QString &text, const QString &iconPath, const QString &rightText);
    void SetSeparator(bool on, bool light);
    // White and light blue on the player's dark menus.
    void SetTextColors(const QString &normal, const QString &hover);
    bool IsSeparator() const { return m_separator; }
    QString GetText() const { return m_text; }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QPixmap m_icon;
    QString m_rightText;
    QString m_normalColor;
    QString m_hoverColor;
    int m_layout = 0;
    bool m_separator = false;
};

} // namespace player
