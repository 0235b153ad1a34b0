#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class DelayTimer;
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

    // Replaces the text and shows the notice for another five seconds.
    void ShowMessage(const QString &text);
    // The bottom-right corner of that available area (a top panel or a
    // second screen moves its origin).
    void PlaceOnScreen(const QRect &available);
    // Asked each time the notice shows; an invalid rectangle when unknown.
    void SetTrayIconGeometry(std::function<QRect()> icon) { m_trayIcon = std::move(icon); }
    // The corner of the available area, or just above (else left of) the
    // tray icon when the corner would cover it: a panel that reserves no room
    // lies under the corner, and the covered icon could not be clicked.
    static QPoint Placement(const QRect &available, const QRect &icon);

    QLabel *GetMessageLabel() const { return m_message; }
    ImageButton *GetLink() const { return m_link; }
    bool IsHidePending() const;

signals:
    void check(int type);

public slots:
    void OnBtnClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void SetLinkText(const QString &html);

    QLabel *m_logo = nullptr;
    QLabel *m_message = nullptr;
    ImageButton *m_link = nullptr;
    DelayTimer *m_hideTimer = nullptr;
    QRect m_available;
    std::function<QRect()> m_trayIcon;
    bool m_dragging = false;
    QPoint m_windowPos;
    QPoint m_pressPos;
};
