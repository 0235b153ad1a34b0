#pragma once

#include <QPixmap>
#include <QWidget>

class QMovie;

namespace photo {

// The picture canvas: one still picture or a playing GIF on black, fitted to
// the view or at natural size, zoomed in 10-point steps between 25 and 400 %,
// turned by quarter turns, and dragged while it overhangs the view.
class CImageView : public QWidget
{
    Q_OBJECT
public:
    explicit CImageView(QWidget *parent = nullptr);
    ~CImageView() override;

    // True when the picture is wider or taller than the view.
    bool SetPixmap(const QPixmap &picture);
    // Loads the first frame without playing; a placeholder is never fitted.
    bool SetMovie(const QString &path, bool placeholder);
    void SetAdjustWnd(bool adjust);
    void Rotate(bool right);
    void Scale(bool larger);
    // Also updates the stored view size, zoom and pan.
    QRect CalcDrawRect(const QRect &view, int pictureWidth, int pictureHeight);

    int Zoom() const { return m_zoom; }
    QPoint Pan() const { return QPoint(m_panX, m_panY); }
    float Angle() const { return m_angle; }
    QSize DisplaySize() const { return QSize(m_displayWidth, m_displayHeight); }
    const QPixmap &DisplayPicture() const { return m_display; }
    bool IsPlaceholder() const { return m_placeholder; }
    bool IsAdjusted() const { return m_adjust; }
    bool IsPlaying() const;

public slots:
    void OnPlayMovie();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void TakePicture(const QPixmap &picture);
    QPixmap Rotated(const QPixmap &source) const;
    void ResetView();
    void UpdateCursor(bool dragging);

    QPixmap m_source;
    QPixmap m_display;
    int m_lastViewWidth = 0;
    int m_lastViewHeight = 0;
    int m_dragStartX = 0;
    int m_dragStartY = 0;
    int m_panX = 0;
    int m_panY = 0;
    int m_displayWidth = 0;
    int m_displayHeight = 0;
    int m_zoom = 100;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;
    QMovie *m_movie;
    int m_frameTimer = 0;
    int m_lastFrame = -1;
    float m_angle = 0;
    bool m_adjust = true;
    bool m_placeholder = true;
};

} // namespace photo
