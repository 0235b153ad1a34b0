/*
 * Marks an open file with a block id in UTF-8 and later compares the bytes.
 */
#include "MergedTag.h"

#include "platform/FileTag.h"
#include "platform/HeldFolder.h"

#include <QFile>

#include <fcntl.h>

namespace {
constexpr char kMergedTag[] = "vyn.merged";
} // namespace

bool MergedTag::Write(int fd, const QString &blockId)
{
    return FileTag::SetOn(fd, kMergedTag, blockId.toUtf8());
}

bool MergedTag::IsOn(int fd, const QString &blockId)
{
    // An empty id never matches, even were the tag read back empty.
    return !blockId.isEmpty() && FileTag::GetOn(fd, kMergedTag) == blockId.toUtf8();
}

void MergedTag::Remove(int fd)
{
    FileTag::RemoveOn(fd, kMergedTag);
}

bool MergedTag::IsOnFileIn(const HeldFolder &folder,
                           const QString &name,
                           const QString &blockId,
                           qint64 *size)
{
    QFile file;
    if (blockId.isEmpty() || !folder.Open(name, O_RDONLY, &file))
        return false;
    // Set before the tag is compared, so a false return can still have filled it.
    if (size)
        *size = file.size();
    return IsOn(file.handle(), blockId);
}
