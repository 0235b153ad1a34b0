// DataCenter: its images, which need Qt Gui and so live with the widget toolkit;
// the engine, which never paints, links none of this.
#include "PixmapTables.h"
#include "client/core/DataCenter.h"

void DataCenter::InitPixmaps()
{
    PixmapTables::Instance()->InitPixmaps();
}

void DataCenter::LoadPixmaps(QString dir, int scale)
{
    PixmapTables::Instance()->LoadPixmaps(dir, scale);
}

void DataCenter::GetPixmap(QString name, QPixmap **out, bool larger)
{
    PixmapTables::Instance()->GetPixmap(name, out, larger);
}
