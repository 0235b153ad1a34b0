#pragma once

#include <QPixmap>
#include <QString>

// The face image cached for a user, or the default picture while there is
// none that loads; *cached tells which.
QPixmap GetHeadImage(const QString &userId, bool *cached = nullptr);
