#include <QImage>

// Planted for tst_enginelibraries: a program that really links Qt Gui. Never run.
int main()
{
    return QImage(1, 1, QImage::Format_ARGB32).isNull() ? 1 : 0;
}
