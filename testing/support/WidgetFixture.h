#pragma once

#include <QColor>
#include <QString>

// Fixtures for widget tests and the gallery.
namespace WidgetFixture {
// A fixed application font, so text widths do not depend on the machine's
// default font; it has Chinese glyphs.
void UseFixedFont();

// Makes every named image a solid square in a colour of its own, so a test
// can tell from the painted pixels which image a control chose.
void UseColorImages();
QColor ColorOf(const QString &imageName);
} // namespace WidgetFixture
