#pragma once

#include <QString>

class FakeService;

// The thumbnail host. "/thumb/a/bc/de/<hash>_<size>?s=..&t=.." serves, once s
// and t check out against the signing text the client shares, for the file of
// that hash: with size 100 a picture drawn for it, with 800 its own picture
// made at most 800 pixels on its longer side, with 0 its bytes as they are (an
// empty body when the file's field "thumb_blocked" is set). Any other path (music covers, folder
// thumbnails) serves a picture drawn for the path itself.
void AddThumbnailRoutes(FakeService &service);

// The six digits both sides sign thumbnail addresses with.
inline const QString kThumbnailSignText = QStringLiteral("583016");
