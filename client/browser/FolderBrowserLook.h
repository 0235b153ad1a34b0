#pragma once

#include <QColor>

// The colours the browser and its owners give their buttons.
namespace FolderBrowserLook {
// The blue face of the upload and confirm buttons.
inline const QColor kUploadNormal(39, 119, 248);
inline const QColor kUploadHover(38, 102, 227);
// The border of the top row's framed buttons.
inline const QColor kBorderNormal(0xCE, 0xCE, 0xCE);
inline const QColor kBorderHover(0x00, 0x73, 0xFF);
} // namespace FolderBrowserLook
