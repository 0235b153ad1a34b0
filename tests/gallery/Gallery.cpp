/*
 * Collects entries while static initialisers run, before main reads them through Entries; Hover
 * and Panel are helpers for the entries' builders.
 */
#include "Gallery.h"

#include <QApplication>
#include <QEvent>

namespace {
QVector<Gallery::Entry> &Registry()
{
    // A function static exists from the first Add on, whichever source file's initialisers run
    // first; a namespace-level list might not be built yet.
    static QVector<Gallery::Entry> entries;
    return entries;
}
} // namespace

bool Gallery::Add(const char *name, Factory build, Program program)
{
    Registry().append({QString::fromUtf8(name), std::move(build), program});
    return true;
}

const QVector<Gallery::Entry> &Gallery::Entries()
{
    return Registry();
}

void Gallery::Hover(QWidget *widget)
{
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(widget, &enter);
}

QWidget *Gallery::Panel(int width, int height)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("galleryPanel"));
    panel->setStyleSheet(QStringLiteral("#galleryPanel{background:#f5f6f8;}"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->resize(width, height);
    return panel;
}
