/*
 * Paints a gradient picture and shows it in the music program's image label, registered for that
 * program.
 */
#include "Gallery.h"
#include "music/CLabelImage.h"

#include <QLinearGradient>
#include <QPainter>

namespace {
QWidget *MusicFace()
{
    QWidget *panel = Gallery::Panel(120, 80);
    auto *face = new music::CLabelImage(panel);
    face->setGeometry(20, 20, 40, 40);
    QPixmap picture(80, 80);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 80, 80);
    gradient.setColorAt(0, QColor(0x27, 0x77, 0xfb));
    gradient.setColorAt(1, QColor(0x00, 0x96, 0x70));
    painter.fillRect(picture.rect(), gradient);
    // Painting must end before the label receives the pixmap, since a pixmap should not be copied
    // while being painted on.
    painter.end();
    face->setPixmap(picture);
    return panel;
}
} // namespace

VYN_GALLERY("music_labelimage", MusicFace, Gallery::Program::Music);
