/*
 * Loops over copy_file_range with offsets of its own, so neither descriptor's file position moves.
 * A refusal counts as Unsupported only before the first byte is copied; after that the same error
 * is Failed, because part of the target is already written.
 */
#include "RangeCopy.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace {
std::atomic_bool s_unsupported{false};

// Answers that only mean "not this way": old kernels, files on different
// file systems, file systems without the operation.
bool IsUnsupported(int error)
{
    return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP
           || error == ENOTSUP;
}
} // namespace

RangeCopy::Result
RangeCopy::Copy(int fromFd, qint64 from, int toFd, qint64 to, qint64 count, int *code)
{
    *code = 0;
    if (s_unsupported.load())
        return Unsupported;
    loff_t in = from;
    loff_t out = to;
    qint64 left = count;
    while (left > 0) {
        const ssize_t n = copy_file_range(fromFd, &in, toFd, &out, size_t(left), 0);
        const int error = n < 0 ? errno : 0;
        // A signal arrived before anything was copied; the offsets are unchanged, so the same
        // request is repeated.
        if (error == EINTR)
            continue;
        if (n < 0 && left == count && IsUnsupported(error))
            return Unsupported;
        if (n < 0) {
            *code = error;
            return Failed;
        }
        if (n == 0)
            return SourceEnded;
        // A call may copy less than asked, and it advances in and out itself: with count 100 and n
        // 60, the next round asks for 40.
        left -= n;
    }
    return Copied;
}

void RangeCopy::SetUnsupportedForTest(bool unsupported)
{
    s_unsupported = unsupported;
}
