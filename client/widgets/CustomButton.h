#pragma once

#include <QColor>
#include <QPushButton>
#include <QVariant>

// A rounded white push button with an optional small icon; a text too wide
// for its maximum width is elided and shown whole as a tool tip on hover.
class CustomButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CustomButton(QWidget *parent = nullptr);

    void SetText(const QString &text);
    void SetIcon(const QString &name);
    void SetTextColor(const QColor &normal, const QColor &hover);
    void SetHideBorder(bool hide);
    void SetMaxWidth(int width);
    void ResetMaxWidth();
    void SetMargin(int margin);
    void SetData(const QVariant &data);
    QVariant GetData() const { return m_data; }
    QString GetShownText() const { return m_shownText; }
    int AdjustWidth();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int IconRoom() const { return m_iconName.isEmpty() ? 0 : 15; }

    QString m_iconName;
    double m_radius = 4.0;
    QColor m_textNormal{110, 110, 110};
    QColor m_textHover{39, 119, 248};
    QString m_shownText;
    QVariant m_data;
    bool m_hideBorder = false;
    int m_maxWidth = 1000;
    bool m_hovered = false;
    int m_margin = 7;
};
