#pragma once

#include <QString>

class QTemporaryDir;

// Writes text as UTF-8 into relative under a scratch tree, making its folders.
bool Plant(const QTemporaryDir &tree, const QString &relative, const QString &text);
