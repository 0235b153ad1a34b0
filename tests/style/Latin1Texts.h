#pragma once

#include <QList>
#include <QString>

// A QLatin1String or QLatin1Char whose argument holds a character outside
// ASCII. The source is UTF-8, so such a text is read byte by byte as Latin-1
// and never equals the text it was written as.
struct Latin1Misuse
{
    int line = 0; // 1-based, of the class name
    QString call; // the call as written
};

// The misuses in a C++ source. Comments and literals are not read as code, so
// the class name inside a text or a comment is not found.
QList<Latin1Misuse> FindNonAsciiLatin1(const QString &source);
