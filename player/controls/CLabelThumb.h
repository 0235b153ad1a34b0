#pragma once

#include <QLabel>

namespace player {

// A square picture label that fits its picture in and draws a caption band;
// mouse presses go through to the widget beneath.
class CLabelThumb : public QLabel
{
    Q_OBJECT
public:
    explicit CLabelThumb(QWidget *parent = nullptr);

    void SetText(const QString &caption);
    QString GetText() const { return m_caption; }
    // Where the picture is drawn in a label of the size.
    static QRect PictureRect(const QSize &picture, const QSize &label);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
};

} // namespace player
