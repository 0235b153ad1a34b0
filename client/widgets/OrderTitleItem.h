#pragma once

#include <QLabel>

// One cell of the column header above a file list: its title with a sort
// icon, shaded on hover and press. A click asks the page for the other
// order; the page sorts and sets the state of every cell.
class OrderTitleItem : public QLabel
{
    Q_OBJECT
public:
    // Reports to the slot onTitleStateChanged(int) of the page that holds
    // the header row, when it has one.
    explicit OrderTitleItem(QWidget *parent = nullptr);

    void SetTitle(const QString &title);
    QString GetTitle() const { return m_title; }
    // -1 not sorted by this column, 0 descending, 1 ascending.
    void SetState(int state);
    int GetState() const { return m_state; }
    // A plain cell shows its title alone, without shades or sort mark, and
    // ignores clicks.
    void SetPlain(bool plain) { m_plain = plain; }
    void SetHideMode(bool on);

signals:
    void statechanged(int state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString SortIcon() const;
    void PaintHideMode(QPainter &painter, int x, int textBox);

    int m_state = -1;
    bool m_pressed = false;
    bool m_hovered = false;
    QString m_title;
    bool m_plain = false;
    bool m_hideMode = false;
};
