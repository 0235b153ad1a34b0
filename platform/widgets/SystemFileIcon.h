#pragma once

#include <QIcon>
#include <QString>

class QFileIconProvider;

// The icon of a local file as the desktop shows it. Files without a suffix
// and executables get their own icon; every other suffix the icon of its
// MIME type from the icon theme, cached per suffix.
QIcon GetSystemFileIcon(const QString &path);
// One provider for the whole program, made on first use.
QFileIconProvider *GetFileIconProvider();
