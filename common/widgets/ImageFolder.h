#pragma once

#include <QMap>
#include <QPixmap>
#include <QString>

// The pictures of one scale folder of the resources by lower-cased name:
// "name@2x.png" and "name.png" both give "name"; a dot may sit inside the name.
// A later file of the same name replaces an earlier one.
QMap<QString, QPixmap> LoadImageFolder(const QString &folder);
