#pragma once

#include "TitleBar.h"

#include <QWidget>

// Frameless top-level tool window with the dialogs' drawn title bar.
class CBaseWnd : public QWidget
{
    Q_OBJECT
public:
    CBaseWnd();

    void SetTitle(const QString &text);
    void SetBackgroundImage(const QString &name);
    void SetCloseButtonStyle(bool popup, bool white);
    void HideTitleButtons(bool min, bool max, bool close);
    // Centred on the free area of its screen (WindowCentring).
    void MoveToScreenCenter();

    virtual void LayoutTitleBar();
    virtual void OnCloseClicked();

public slots:
    void OnBtnClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    TitleBar m_titleBar;
};
