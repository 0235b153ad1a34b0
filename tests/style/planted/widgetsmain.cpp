#include <QApplication>
#include <QImage>

// Planted for tst_enginelibraries: a program that really links Qt Widgets and Qt Gui. Never run.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return QImage(1, 1, QImage::Format_ARGB32).isNull() ? 1 : 0;
}
