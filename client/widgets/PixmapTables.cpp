/*
 * Loads one image folder per scale into its own map and hands out pointers to the stored pixmaps.
 * InitPixmaps also records the screen's pixel ratio, from which GetPixmap chooses the map, so it
 * has to run before the first lookup.
 */
#include "PixmapTables.h"

#include "client/core/ResourceTables.h"
#include "common/ImageScale.h"
#include "common/widgets/ImageFolder.h"

#include <QGuiApplication>
#include <QScreen>

PixmapTables *PixmapTables::Instance()
{
    static PixmapTables *tables = new PixmapTables;
    return tables;
}

void PixmapTables::InitPixmaps()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_screenScale = screen->devicePixelRatio();
    LoadPixmaps(QStringLiteral(":/img/x1/"), 1);
    LoadPixmaps(QStringLiteral(":/img/x2/"), 2);
    LoadPixmaps(QStringLiteral(":/img/x3/"), 3);
}

QMap<QString, QPixmap> *PixmapTables::PixmapMap(int scale)
{
    switch (scale) {
    case 1:
        return &m_pixmaps1;
    case 2:
        return &m_pixmaps2;
    case 3:
        return &m_pixmaps3;
    default:
        return nullptr;
    }
}

void PixmapTables::LoadPixmaps(QString dir, int scale)
{
    // A scale other than 1, 2 or 3 has no map and loads nothing.
    if (QMap<QString, QPixmap> *map = PixmapMap(scale))
        map->insert(LoadImageFolder(dir));
}

void PixmapTables::GetPixmap(QString name, QPixmap **out, bool larger)
{
    QMap<QString, QPixmap> *map = PixmapMap(ImageScale::Of(m_screenScale, larger));
    auto it = map->find(ResourceTables::FoldIconName(name));
    // A missing name falls back to "unknown", and an empty pixmap is stored under that name if
    // there is none, so *out never points at the map's end.
    if (it == map->end()) {
        const QString unknown = QStringLiteral("unknown");
        it = map->find(unknown);
        if (it == map->end())
            it = map->insert(unknown, QPixmap());
    }
    *out = &it.value();
}
