#pragma once

#include <QMap>
#include <QPixmap>
#include <QString>

// The client's images by name, one map per image scale, behind
// DataCenter::InitPixmaps, LoadPixmaps and GetPixmap. Filled on the GUI
// thread at start-up and only read after, but for the "unknown" entry.
class PixmapTables
{
public:
    // The tables of the run; never destroyed, so that pointers into them stay valid.
    static PixmapTables *Instance();

    void InitPixmaps();
    void LoadPixmaps(QString dir, int scale);
    // *out points into the image maps and stays valid as long as the tables.
    void GetPixmap(QString name, QPixmap **out, bool larger);

private:
    QMap<QString, QPixmap> *PixmapMap(int scale);

    double m_screenScale = 1.0;
    QMap<QString, QPixmap> m_pixmaps1;
    QMap<QString, QPixmap> m_pixmaps2;
    QMap<QString, QPixmap> m_pixmaps3;
};
