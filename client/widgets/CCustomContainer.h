#pragma once

#include <QWidget>

class CheckButton;

// The widget that fills one list row. It shows its row's tick box on hover and
// paints the background its style sheet gives it, under the shade of a find's
// match while it is one.
class CCustomContainer : public QWidget
{
    Q_OBJECT
public:
    explicit CCustomContainer(QWidget *parent = nullptr);

    void SetCheckButton(CheckButton *button);
    void SetHoverBorder(bool on);
    void SetMatched(bool matched);
    bool IsMatched() const { return m_matched; }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    CheckButton *m_checkButton = nullptr;
    bool m_hoverBorder = false;
    bool m_matched = false;
};
