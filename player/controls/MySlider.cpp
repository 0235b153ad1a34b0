/*
 * Moves the slider to the pressed point before QSlider handles the press. A press on the handle
 * leaves the value alone, so a drag can start without a jump.
 */
#include "MySlider.h"

#include "common/Logger.h"

#include <QMouseEvent>

namespace player {

namespace {
constexpr int kHandleWidth = 11;
constexpr int kHandleHeight = 18;
} // namespace

MySlider::MySlider(QWidget *parent)
    : QSlider(parent)
{}

MySlider::MySlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{}

void MySlider::mousePressEvent(QMouseEvent *event)
{
    const int span = maximum() - minimum();
    const int track = width() - kHandleWidth;
    // The handle's left edge follows the value: width 211, range 0 to 100 and value 50 give 100.
    // An empty range would divide by zero, and the 64-bit product avoids overflow.
    const int left = span == 0 ? 0 : int(qint64(track) * (value() - minimum()) / span);
    const QRect handle(left, 0, kHandleWidth, kHandleHeight);
    const QPoint pos = event->pos();
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "rect:%d %d %d %d; pos:%d %d",
                                 handle.left(),
                                 handle.top(),
                                 handle.right(),
                                 handle.bottom(),
                                 pos.x(),
                                 pos.y());
    if (handle.contains(pos)) {
        Logger::GetInstance()->Write(LOG_DEBUG, "in handle");
    } else if (track > 0) {
        // With the same slider, a press at x 150 gives 75; setValue clamps results outside the
        // range.
        const int target = minimum() + int(double(pos.x()) / track * span);
        Logger::GetInstance()->Write(LOG_DEBUG, "---- value:%d", target);
        setValue(target);
    }
    QSlider::mousePressEvent(event);
}

} // namespace player
