#pragma once

#include <QString>

// Names of local files and folders as the file system takes them: a name
// part of at most kMaxNameBytes in the local encoding.
namespace LocalNames {
constexpr int kMaxNameBytes = 255;
// Bytes the text takes in the local encoding.
int Bytes(const QString &text);
// base, cut at its end as far as needed, then tail, in at most
// kMaxNameBytes; tail is cut only when it alone is too long.
QString Fit(QString base, const QString &tail);
// The extension (from the last dot) a shortened name keeps; empty when there
// is none or it is too long to be one.
QString KeptExtension(const QString &name);
// The name itself when it fits, else shortened before its kept extension.
QString Shortened(const QString &name);
} // namespace LocalNames
