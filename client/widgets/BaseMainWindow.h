#pragma once

#include "common/widgets/TitleBar.h"

#include <QMainWindow>

// Frameless main-window base of the login dialog and the main window, with
// the drawn close, maximise and minimise buttons at its top right.
class BaseMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit BaseMainWindow(QWidget *parent = nullptr);

    void HideTitleButtons(bool min, bool max, bool close);
    // A white fill and a grey border on w, which must have an object name.
    void SetBackgroundStyle(QWidget *w);

    virtual void LayoutTitleBar();

public slots:
    virtual void OnShortcutActived(int id);
    virtual void OnReboot();
    virtual void onsettingclicked();
    void OnBtnClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    TitleBar m_titleBar;
};
