#pragma once

#include <QtGlobal>

// Copies bytes between two open files inside the kernel (copy_file_range),
// sparing the two copies through a buffer of the program's own.
class RangeCopy
{
public:
    enum Result { Copied, Unsupported, Failed, SourceEnded };

    // Copies count bytes from offset from of fromFd to offset to of toFd.
    // Unsupported (nothing copied) when the kernel or the file system cannot
    // copy this way: the caller then copies through its buffer. On Failed,
    // *code holds the system's error number (errno) of the failed copy; a
    // source that ends early gives SourceEnded, with *code 0.
    static Result Copy(int fromFd, qint64 from, int toFd, qint64 to, qint64 count, int *code);
    // Every copy answers Unsupported while set, as on a file system without one.
    static void SetUnsupportedForTest(bool unsupported);
};
