#pragma once

#include "TitleBar.h"

#include <QDialog>

// Base of the program's dialogs: frameless, with a drawn title bar, dragging by
// the top band, Return to accept and Escape to reject.
class CBaseDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CBaseDialog(QWidget *parent = nullptr);

    void SetTitle(const QString &text);
    void SetBackgroundImage(const QString &name);
    void SetCloseButtonStyle(bool popup, bool white);
    void HideTitleButtons(bool min, bool max, bool close);
    // Centred on the free area of its owner's screen (WindowCentring).
    void MoveToScreenCenter();
    // After a change of size while shown: over its owner again, unless it was
    // placed by its own code or moved by the user since it showed.
    void KeepOverOwner();
    // A dialog not placed by its own code opens over its owner.
    void setVisible(bool visible) override;

    // Dialogs call this themselves after fixing their size.
    virtual void LayoutTitleBar();
    virtual void OnReturnPressed();
    virtual void OnEscapePressed();

public slots:
    void OnBtnClick();
    void onRejected();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    TitleBar m_titleBar;

private:
    // In the middle of its owner's window, or of the screen while the owner
    // does not show (WindowCentring).
    void PlaceOverOwner();
};
