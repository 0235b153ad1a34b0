#pragma once

#include <QString>

// Files that hold secrets (login cookies, keys, password digests) are kept
// readable by their owner only.
namespace PrivateFile {
// Creates the file empty when it is missing and sets owner-only permissions.
void Restrict(const QString &path);
} // namespace PrivateFile
