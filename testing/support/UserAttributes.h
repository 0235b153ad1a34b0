#pragma once

#include <QString>

// Whether a folder's file system keeps user extended attributes, asked of the
// kernel directly: a suite of the file tags skips where the file system says
// it keeps none, and never because the code it tests failed.
namespace UserAttributes {
// True only when a raw setxattr on a scratch file in folder answers "not
// supported"; false when it succeeds, fails otherwise, or no file can be made.
bool Unsupported(const QString &folder);
} // namespace UserAttributes
