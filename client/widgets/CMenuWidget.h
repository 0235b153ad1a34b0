#pragma once

#include <QPixmap>
#include <QWidget>

// One row of a pop-up menu: an optional 14-pixel icon and a text, lit on hover.
class CMenuWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CMenuWidget(QWidget *parent = nullptr);

    // A null icon keeps the current one.
    void SetItem(const QString &text, const QPixmap *icon);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QPixmap m_icon;
};
