#pragma once

#include <QVector>
#include <QWidget>

class CLabelButton;

// A hover menu that hangs off a label button: it opens while the pointer is
// on the button and stays open while the pointer moves into it. The owner
// places and sizes it (GetMenuHeight).
class MyMenu : public QWidget
{
    Q_OBJECT
public:
    MyMenu(QWidget *parent, CLabelButton *anchor);

    void AddItem(const QString &text, int id, const QString &image);
    int GetMenuHeight() const;

signals:
    void triggered(int id);

public slots:
    void onItemClicked();
    void onParentEntered();
    void onParentLeaved();
    void onHide();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void HideLater();

    QVector<CLabelButton *> m_items;
    bool m_anchorHovered = false;
    bool m_menuHovered = false;
};
