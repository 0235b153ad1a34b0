#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class ImageButton;
class QLabel;

// The small notice in the bottom-right corner of the screen: the logo, one
// message and the link "显示", which brings the main window forward. It hides
// itself five seconds after the last message and can be dragged.
class CTransferNotification : public QWidget
{
    Q_OBJECT
public:
    static const int kWidth = 328;
    static const int kHeight = 68;
    static const int kHideMs = 5000;

    explicit CTransferNotification(QWidget *parent);
    ~CTransferNotification() override;

    // Replaces the text and shows the notice for another five seconds.
    void ShowMessage(const QString &text);
    // The bottom-right corner of that available area (a top panel or a
    // second screen moves its origin).
    void PlaceOnScreen(const QRect &available);

    QLabel *GetMessageLabel() const { return m_message; }
    ImageButton *GetLink() const { return m_link; }
    int GetHideTimerId() const { return m_hideTimerId; }
    // The hide delay; 0 restores five seconds.
    static void SetHideDelayForTest(int ms);

signals:
    void check(int type);

public slots:
    void OnBtnClick();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void SetLinkText(const QString &html);
    void StopHideTimer();

    QLabel *m_logo = nullptr;
    QLabel *m_message = nullptr;
    ImageButton *m_link = nullptr;
    int m_hideTimerId = 0;
    bool m_dragging = false;
    QPoint m_windowPos;
    QPoint m_pressPos;
};
