#pragma once

#include "MergeFailure.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

class MergedDigest;
struct TransferBlockInfo;
struct TransferElementInfo;

// A download of several blocks made one file: the block files by their
// names, the merge that appends them to block 0's file and gives it the
// element's name (recorded, and tagged with block 0's id until its check
// has passed: MergedTag), and the check of the result. Every file is opened,
// renamed and removed in the element's folder as reached from the task's
// root (TransferRoots), never through a link: a folder on the way no longer
// plain fails as FolderRefused, a link at a file's name as LinkRefused.
// CUtility::Merge and CUtility::IntegrityVerify are its door; they log what
// it returns.
class MergedElement
{
public:
    // The block file of a block of that element.
    static QString BlockFilePath(const QString &elementPath, const QString &blockId);
    // The same block's file while its bytes still arrive.
    static QString PartialBlockFilePath(const QString &elementPath, const QString &blockId);
    // Removes a block's file, whole (".dat") or in progress (".tmp"),
    // reached from the task's root; a link at its name stays.
    static void
    RemoveBlockFile(const QString &taskId, const QString &elementPath, const QString &blockId);
    // Whether the file is the one the task's merge recorded at path, unchanged.
    static bool IsUnchangedSinceMerge(const QString &taskId, const QString &path);

    // What CUtility::Merge says it does; why it failed, or None.
    static MergeFailure Merge(const QList<TransferBlockInfo> &blocks,
                              TransferElementInfo *element,
                              const std::atomic_bool *quit,
                              MergedDigest *digest);
    // What CUtility::IntegrityVerify says it does for a download; why the
    // check failed, or None.
    static MergeFailure Check(const QString &taskId,
                              TransferElementInfo element,
                              const std::atomic_bool *quit,
                              MergedDigest *merged);

    // Called once a merged file has its final name, before the other block
    // files go; empty removes it.
    static void SetMergedHookForTest(std::function<void(const TransferElementInfo &)> hook);
};
