#pragma once

#include <QString>
#include <QtGlobal>

// Copies bytes between two open files inside the kernel (copy_file_range),
// sparing the two copies through a buffer of the program's own.
class RangeCopy
{
public:
    enum Result { Copied, Unsupported, Failed };

    // Copies count bytes from offset from of fromFd to offset to of toFd; a
    // source that ends early gives Failed. Unsupported (nothing copied) when
    // the kernel or the file system cannot copy this way: the caller then
    // copies through its buffer. On Failed, *error holds the system's text.
    static Result Copy(int fromFd, qint64 from, int toFd, qint64 to, qint64 count, QString *error);
    // Every copy answers Unsupported while set, as on a file system without one.
    static void SetUnsupportedForTest(bool unsupported);
};
