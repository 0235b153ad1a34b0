#pragma once

#include <QString>

class FakeService;

// The thumbnail host. "/thumb/a/bc/de/<hash>_100?s=..&t=.." serves a picture
// drawn for the file of that hash once s and t check out against the signing
// text the client shares (an empty body when the file's field "thumb_blocked"
// is set); any other path (music covers, folder thumbnails) serves a picture
// drawn for the path itself.
void AddThumbnailRoutes(FakeService &service);

// The six digits both sides sign thumbnail addresses with.
inline const QString kThumbnailSignText = QStringLiteral("583016");
