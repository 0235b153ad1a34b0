#pragma once

#include <QWidget>

class QFrame;

namespace photo {

class CLabelButton;

// The floating tool bar over the picture: previous and next, rotation, 1:1 or
// fit, zoom, download, remove and the full-size picture, on a translucent
// rounded backdrop. Built with the photo window as parent, it connects its
// signals to the window's slots of the same shape.
class CControlPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CControlPanel(QWidget *parent);

    // True: the picture fits, offer the fit button; false: offer 1:1.
    void ShowAdjustWndButton(bool show);
    // Previous, next, download and remove.
    void SetFileButtonsEnabled(bool enabled);
    // Everything usable; the full-size button only below mode 1.
    void SetPictureReady(int mode);
    // While a picture loads: paging, download and remove only.
    void SetLoading();

    CLabelButton *Button(const QString &objectName) const;

signals:
    void scale(bool larger);
    void adjustWnd(bool adjust);
    void rotate(bool right);
    void turnPage(bool next);
    void remove();
    void downLoad();
    void viewOrigin();

public slots:
    void OnBtnClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CLabelButton *AddButton(const char *objectName, const QString &image);
    QList<CLabelButton *> Buttons() const;

    QWidget *m_pic;
    QFrame *m_vline1;
    QFrame *m_vline2;
    CLabelButton *m_backward;
    CLabelButton *m_forward;
    CLabelButton *m_right;
    CLabelButton *m_left;
    CLabelButton *m_larger;
    CLabelButton *m_smaller;
    CLabelButton *m_download;
    CLabelButton *m_remove;
    CLabelButton *m_origin;
    CLabelButton *m_originsize;
    CLabelButton *m_adjustwnd;
};

} // namespace photo
