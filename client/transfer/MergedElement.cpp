#include "MergedElement.h"

#include "CUtility.h"
#include "DownloadedItems.h"
#include "MergeHasher.h"
#include "MergedDigest.h"
#include "MergedTag.h"
#include "PickedNames.h"
#include "TransferPacing.h"
#include "TransferRoots.h"
#include "client/core/DataCenter.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "common/Logger.h"
#include "platform/HeldFolder.h"
#include "platform/RangeCopy.h"

#include <QFile>
#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace {
constexpr qint64 kCopyChunk = 2 * 1024 * 1024;
constexpr int kBusyDisk = 90;
constexpr int kBusyPauseMs = 30;
// How far the merge may run ahead of the hash behind it: the hash always has
// bytes to read, and once the last byte is written only this much is left.
constexpr qint64 kMaxLead = 32 * 1024 * 1024;
// Tries at a free name when the one looked at is taken at the rename.
constexpr int kRenameTries = 8;
QMutex s_mergedMutex;
std::function<void(const TransferElementInfo &)> s_mergedHook;

void Log(int level, const char *text)
{
    Logger::GetInstance()->Write(level, "%s", text);
}

// Whether a file that was there before the merge is the element's file.
bool MatchesElement(QFile *file, const TransferElementInfo &element, const std::atomic_bool *quit)
{
    if (file->size() != element.filesize)
        return false;
    if (element.sha1.isEmpty())
        return true;
    TransferElementInfo scratch = element;
    qint64 size = 0;
    const QString sha1
        = CUtility::GetOpenFileSha1(TRANSFER_DOWNLOAD, QString(), file, &size, &scratch, quit);
    return sha1 == element.sha1;
}

// A file or folder on the element's way refused: a link (or anything but
// what was looked for) is named in the element's message and fails it with
// kind; anything else fails it as otherwise.
MergeFailure Refused(TransferElementInfo *element,
                     const HeldFolder::Fault &fault,
                     const QString &file,
                     MergeFailure::Kind kind,
                     MergeFailure::Kind otherwise)
{
    const bool refused = fault.link || fault.code == ELOOP || fault.code == ENOTDIR;
    if (refused)
        element->message = fault.text;
    return MergeFailure::Of(refused ? kind : otherwise, file, fault.code);
}

// The element's folder, reached from its task's root.
HeldFolder
ElementFolder(const QString &taskId, const TransferElementInfo &element, HeldFolder::Fault *fault)
{
    return TransferRoots::Reach(TransferRoots::Of(taskId, element.path), element.path, fault);
}

QString BlockName(const QString &blockId)
{
    return MergedElement::BlockFilePath(QString(), blockId);
}

struct MergeRun
{
    TransferElementInfo *element;
    QString taskId;
    QString drive;
    const std::atomic_bool *quit;
    // Cleared for the rest of the merge once the file system refuses a kernel copy.
    bool kernelCopy = true;
    std::vector<char> buffer;      // taken only when the kernel cannot copy
    MergeHasher *hasher = nullptr; // none: the check reads the file afterwards
    qint64 lead = kMaxLead;
    const HeldFolder *folder = nullptr; // the element's, where every block file is opened
    QString mainPath;                   // block 0's file, for the failures only
};

bool Quit(const std::atomic_bool *quit)
{
    return quit && quit->load();
}

// Publishes the chunk's progress from the merge's own copy of the element:
// the hash behind it never counts more than the merge has done.
void PublishChunk(MergeRun *run, qint64 written)
{
    if (run->hasher) {
        run->hasher->WaitFor(written - run->lead);
        run->element->hashprogress = qMin(run->hasher->Percent(), run->element->mergeprogress);
    }
    CUtility::SaveElementProgress(TRANSFER_DOWNLOAD, run->taskId, *run->element);
    TransferPacing::ChunkDone(*run->element);
}

// A write to the main file fell short, with the system's error number
// taken right after the call that failed.
MergeFailure WriteFailed(MergeRun *run, int code, qint64 written, qint64 read)
{
    Logger::GetInstance()->Write(LOG_INFO,
                                 "merge, write length != read length, write:%lld  read:%lld !!!",
                                 static_cast<long long>(written),
                                 static_cast<long long>(read));
    return MergeFailure::Of(MergeFailure::WriteKind(code), run->mainPath, code);
}

// Appends count bytes of the block file, from offset on, to the main file:
// in the kernel while the file system allows it, else through the buffer.
MergeFailure CopyChunk(
    QFile *part, const QString &partPath, qint64 offset, qint64 count, QFile *main, MergeRun *run)
{
    const qint64 end = main->pos();
    if (run->kernelCopy) {
        int code = 0;
        switch (RangeCopy::Copy(part->handle(), offset, main->handle(), end, count, &code)) {
        case RangeCopy::Copied:
            if (!main->seek(end + count))
                return MergeFailure::Of(MergeFailure::WriteFailed, run->mainPath, errno);
            return MergeFailure();
        case RangeCopy::Failed:
            return WriteFailed(run, code, 0, count);
        case RangeCopy::SourceEnded:
            // The block file is shorter than when it was measured.
            return MergeFailure::Of(MergeFailure::BlockChanged, partPath);
        case RangeCopy::Unsupported:
            run->kernelCopy = false;
            break;
        }
    }
    if (run->buffer.size() < size_t(count))
        run->buffer.resize(static_cast<size_t>(kCopyChunk));
    if (!part->seek(offset))
        return MergeFailure::Of(MergeFailure::BlockUnreadable, partPath, errno);
    const qint64 read = part->read(run->buffer.data(), count);
    const int readCode = read < 0 ? errno : 0;
    if (read < 0)
        return MergeFailure::Of(MergeFailure::BlockUnreadable, partPath, readCode);
    if (read != count)
        return MergeFailure::Of(MergeFailure::BlockChanged, partPath);
    const qint64 written = main->write(run->buffer.data(), read);
    const int writeCode = written != read ? errno : 0;
    if (written != read)
        return WriteFailed(run, writeCode, written, read);
    return MergeFailure();
}

// Appends one block file to the main file.
MergeFailure AppendBlock(QFile *main, const TransferBlockInfo &block, MergeRun *run)
{
    const QString partPath = MergedElement::BlockFilePath(run->element->path, block.blockid);
    QFile part;
    HeldFolder::Fault fault;
    if (!run->folder->Open(BlockName(block.blockid), O_RDONLY, &part, &fault)) {
        return Refused(run->element,
                       fault,
                       partPath,
                       MergeFailure::LinkRefused,
                       MergeFailure::BlockUnreadable);
    }
    const qint64 size = part.size();
    if (size != block.blocksize) {
        Logger::GetInstance()->Write(LOG_INFO,
                                     "block file size:%lld, block size:%lld",
                                     static_cast<long long>(size),
                                     static_cast<long long>(block.blocksize));
        return MergeFailure::Of(MergeFailure::BlockChanged, partPath);
    }
    const qint64 chunks = (size + kCopyChunk - 1) / kCopyChunk;
    qint64 done = 0;
    qint64 chunk = 0;
    while (size - done > 0) {
        const qint64 count = qMin(size - done, kCopyChunk);
        const MergeFailure failure = CopyChunk(&part, partPath, done, count, main, run);
        if (failure.Failed())
            return failure;
        done += count;
        ++chunk;
        run->element->mergeprogress = static_cast<int>(chunk * 100.0 / chunks);
        if (!main->flush()) {
            const int code = errno;
            return MergeFailure::Of(MergeFailure::WriteKind(code), run->mainPath, code);
        }
        PublishChunk(run, main->pos());
        if (Quit(run->quit))
            return MergeFailure::Of(MergeFailure::Stopped);
        if (DataCenter::GetInstance()->GetDiskBusyCount(run->drive) > kBusyDisk)
            TransferPacing::Pause(kBusyPauseMs, "busy disk");
        // The last region is handed over once the file has its name: what
        // the check reads after that is the file under its name.
        if (run->hasher && done < size)
            run->hasher->Advance(main->pos());
    }
    return MergeFailure();
}

// Hashes the rest of the merged file, publishing through the merge's copy
// of the element, and hands the digest on when it was read whole.
void FinishHash(MergeRun *run, MergedDigest *digest)
{
    const bool whole = run->hasher->Finish(
        [run](int percent) {
            run->element->hashprogress = percent;
            CUtility::SaveElementProgress(TRANSFER_DOWNLOAD, run->taskId, *run->element);
            TransferPacing::ChunkDone(*run->element);
        },
        digest);
    if (!whole)
        return;
    run->element->hashprogress = 0;
    CUtility::SaveElementProgress(TRANSFER_DOWNLOAD, run->taskId, *run->element);
}

void RemoveBlockFiles(const QList<TransferBlockInfo> &blocks, const HeldFolder &folder)
{
    for (int i = 1; i < blocks.size(); ++i)
        folder.Remove(BlockName(blocks.at(i).blockid), false);
}

void MergedHook(const TransferElementInfo &element)
{
    std::function<void(const TransferElementInfo &)> hook;
    {
        QMutexLocker lock(&s_mergedMutex);
        hook = s_mergedHook;
    }
    if (hook)
        hook(element);
}

// Without block 0's file the merge ended before: the file under the name
// goes on to its check when it is the one this merge wrote, else it is
// taken only when it is the cloud file.
MergeFailure AdoptMerged(const QList<TransferBlockInfo> &blocks,
                         TransferElementInfo *element,
                         const HeldFolder &folder,
                         const std::atomic_bool *quit)
{
    const QString target = element->path + element->localname;
    QFile file;
    HeldFolder::Fault fault;
    // A link at the name is no file of the download's, whatever it names.
    if (!folder.Open(element->localname, O_RDONLY, &file, &fault))
        return MergeFailure::Of(
            fault.code == ENOENT ? MergeFailure::Missing : MergeFailure::NotTheFile, target);
    Log(LOG_INFO, "exist a same size file");
    // The element's own merged file, still of the size it was written at,
    // goes on to its check, which removes it when it fails while it is as
    // the merge left it, as after a merge in one go. Anyone else's file is
    // only taken when it is the cloud file, and never touched.
    const bool own = MergedTag::IsOn(file.handle(), blocks.first().blockid)
                     && file.size() == element->filesize;
    if (!own && !MatchesElement(&file, *element, quit))
        return MergeFailure::Of(Quit(quit) ? MergeFailure::Stopped : MergeFailure::NotTheFile,
                                target);
    // Taken as it is, it stays the user's: recorded first, or a removal
    // with the local files could take it for the download's own.
    if (!own && !DownloadedItems::Record(blocks.first().taskid, target, LocalItem::Adopted))
        return MergeFailure::Of(MergeFailure::NotRecorded, target);
    RemoveBlockFiles(blocks, folder);
    return MergeFailure();
}

// Gives the merged file the name, or the next free one beside what took it
// meanwhile, never replacing nor copying; records it as the download's own
// once it has its name.
MergeFailure NameMerged(const QList<TransferBlockInfo> &blocks,
                        TransferElementInfo *element,
                        const HeldFolder &folder,
                        QString name)
{
    const QString mergedName = BlockName(blocks.first().blockid);
    const QString mergedFile = element->path + mergedName;
    const QString taskId = blocks.first().taskid;
    const QString wanted = element->localname;
    // Looked at before the rename, which keeps its inode, size and time:
    // whatever takes the name after the rename is not recorded as ours.
    LocalItem merged;
    const bool looked = LocalItem::Look(mergedFile, &merged);
    for (int tries = 0; tries < kRenameTries; ++tries) {
        // Told before the rename: a run stopped right after it finds the
        // merged file under the name the store gives, in the element and
        // in every block row, and every block counted.
        element->localname = name;
        DataCenter::GetInstance()->SetElementLocalName(false, taskId, *element);
        HeldFolder::Fault fault;
        switch (folder.RenameNew(mergedName, folder, name, &fault)) {
        case HeldFolder::Renamed:
            // Only now the download's own under that name.
            merged.path = element->path + name;
            merged.type = LocalItem::File;
            if (!looked || !DownloadedItems::Record(taskId, merged))
                Log(LOG_INFO, "merge, the merged file could not be recorded");
            return MergeFailure();
        case HeldFolder::Taken:
            // Something took the name since it was looked at: beside it too.
            Log(LOG_INFO, "merge, name taken at the rename");
            name = PickedNames::FreePicked(element->path, wanted, element->pick);
            if (name.isEmpty())
                return MergeFailure::Of(MergeFailure::NoFreeName, element->path + wanted);
            break;
        case HeldFolder::Failed:
            element->message = fault.text;
            return MergeFailure::Of(fault.link ? MergeFailure::LinkRefused
                                               : MergeFailure::RenameRefused,
                                    element->path + name,
                                    fault.code);
        }
    }
    return MergeFailure::Of(MergeFailure::NoFreeName, element->path + wanted);
}

// leased: what the merge's hash read, taken before the file was opened here.
QString MergedSha1(const QString &taskId,
                   TransferElementInfo *element,
                   QFile *opened,
                   const std::atomic_bool *quit,
                   const QString &leased,
                   qint64 *size)
{
    const QString sha1 = leased;
    // A stop counts as the read's would: nothing is compared.
    if (Quit(quit))
        return QString();
    if (!sha1.isEmpty()) {
        Log(LOG_INFO, "hash read behind the merge");
        return sha1;
    }
    return CUtility::GetOpenFileSha1(TRANSFER_DOWNLOAD, taskId, opened, size, element, quit);
}

// Compares the merged file's SHA-1 with the cloud's; a file of the right
// size and the wrong SHA-1 goes while it is as its merge left it.
MergeFailure CheckDigest(const QString &taskId,
                         TransferElementInfo *element,
                         const HeldFolder &folder,
                         QFile *opened,
                         const std::atomic_bool *quit,
                         const QString &leased,
                         qint64 leasedSize)
{
    const QString file = element->path + element->localname;
    qint64 size = leasedSize;
    const QString sha1 = MergedSha1(taskId, element, opened, quit, leased, &size);
    if (!sha1.isEmpty() && sha1 == element->sha1) {
        Logger::GetInstance()->Write(LOG_INFO, "hash is :%s", sha1.toUtf8().constData());
        return MergeFailure();
    }
    // Stopped or cut short: checked again on the next attempt.
    if (sha1.isEmpty())
        return MergeFailure::Of(MergeFailure::Unhashed, file);
    Logger::GetInstance()->Write(LOG_INFO,
                                 "calc hash:%s, real hash:%s",
                                 sha1.toUtf8().constData(),
                                 element->sha1.toUtf8().constData());
    if (size != element->filesize)
        return MergeFailure::Of(MergeFailure::WrongSize, file);
    // Only the merge's bytes as it left them: a file edited since, even of
    // the same size, is the user's now.
    if (MergedElement::IsUnchangedSinceMerge(taskId, file))
        folder.Remove(element->localname, false);
    else
        Log(LOG_INFO, "failed file kept: not as the merge left it");
    return MergeFailure::Of(MergeFailure::WrongDigest, file);
}
} // namespace

QString MergedElement::BlockFilePath(const QString &elementPath, const QString &blockId)
{
    return elementPath + blockId + QStringLiteral(".dat");
}

QString MergedElement::PartialBlockFilePath(const QString &elementPath, const QString &blockId)
{
    return elementPath + blockId + QStringLiteral(".tmp");
}

void MergedElement::RemoveBlockFile(const QString &taskId,
                                    const QString &elementPath,
                                    const QString &blockId)
{
    const HeldFolder folder
        = TransferRoots::Reach(TransferRoots::Of(taskId, elementPath), elementPath, nullptr);
    folder.Remove(PartialBlockFilePath(QString(), blockId), false);
    folder.Remove(BlockFilePath(QString(), blockId), false);
}

bool MergedElement::IsUnchangedSinceMerge(const QString &taskId, const QString &path)
{
    QList<LocalItem> written;
    if (!DataCenter::GetInstance()->GetWrittenItems(taskId, &written))
        return false;
    for (const LocalItem &item : qAsConst(written)) {
        if (item.path == path)
            return item.type == LocalItem::File && item.IsStill();
    }
    return false;
}

MergeFailure MergedElement::Merge(const QList<TransferBlockInfo> &blocks,
                                  TransferElementInfo *element,
                                  const std::atomic_bool *quit,
                                  MergedDigest *digest)
{
    if (blocks.isEmpty())
        return MergeFailure::Of(MergeFailure::Missing, element->path + element->localname);
    const TransferBlockInfo &first = blocks.first();
    HeldFolder::Fault fault;
    const HeldFolder folder = ElementFolder(first.taskid, *element, &fault);
    if (!folder.IsOpen())
        return Refused(
            element, fault, element->path, MergeFailure::FolderRefused, MergeFailure::Missing);
    const QString mainName = BlockName(first.blockid);
    const QString mainPath = element->path + mainName;
    struct stat status = {};
    // Block 0's file takes the final name by a rename: without it the merge
    // has ended in an earlier run, or its bytes are gone.
    if (!folder.Look(mainName, &status))
        return AdoptMerged(blocks, element, folder, quit);
    QString finalName = element->localname;
    if (folder.IsTaken(element->localname)) {
        // Someone else's file (or link) of that name stays as it is; ours goes beside it.
        Log(LOG_INFO, "merge, find a same name file");
        finalName = PickedNames::FreePicked(element->path, element->localname, element->pick);
        if (finalName.isEmpty())
            return MergeFailure::Of(MergeFailure::NoFreeName, element->path + element->localname);
    }
    // Not in append mode: the kernel copy writes at the end it is given.
    QFile main;
    if (!folder.Open(mainName, O_RDWR, &main, &fault))
        return Refused(
            element, fault, mainPath, MergeFailure::LinkRefused, MergeFailure::BlockUnreadable);
    if (main.size() < first.blocksize)
        return MergeFailure::Of(MergeFailure::BlockChanged, mainPath);
    // An interrupted merge may have left appended bytes behind.
    if (main.size() > first.blocksize && !main.resize(first.blocksize))
        return MergeFailure::Of(MergeFailure::WriteFailed, mainPath, errno);
    main.seek(main.size());
    MergeRun run{element,
                 first.taskid,
                 TransferPacing::DriveText(element->path),
                 quit,
                 true,
                 {},
                 nullptr,
                 kMaxLead,
                 &folder,
                 mainPath};
    qint64 total = 0;
    for (const TransferBlockInfo &block : qAsConst(blocks))
        total += block.blocksize;
    // Two blocks and a SHA-1 to meet: the check reads the file as it is
    // written, under a lease on this open file taken before the first append.
    MergeHasher hasher(total, run.drive, quit);
    if (digest && blocks.size() == 2 && !element->sha1.isEmpty()
        && hasher.Start(main.handle(), main.size())) {
        run.hasher = &hasher;
        run.lead = qBound(kCopyChunk, first.blocksize / 4, kMaxLead);
    }
    for (int i = 1; i < blocks.size(); ++i) {
        const MergeFailure failure = AppendBlock(&main, blocks.at(i), &run);
        if (failure.Failed()) {
            // Nothing reads the bytes the rollback takes away.
            hasher.Stop();
            const qint64 before = main.size();
            const bool cut = main.resize(first.blocksize);
            Logger::GetInstance()->Write(LOG_DEBUG,
                                         "rollback:%d done:%lld, oringin:%lld",
                                         static_cast<int>(cut),
                                         static_cast<long long>(before),
                                         static_cast<long long>(first.blocksize));
            return failure;
        }
    }
    // A file system that keeps no tags leaves a stopped check's file to the
    // next run's comparison, which never removes it.
    if (!MergedTag::Write(main.handle(), first.blockid))
        Log(LOG_INFO, "merge, file not tagged");
    // The lease stays with the hasher's own descriptor of this open file.
    main.close();
    const MergeFailure named = NameMerged(blocks, element, folder, finalName);
    if (named.Failed())
        return named;
    MergedHook(*element);
    // Only now: until the file has its name, a rerun can cut block 0 back and append again.
    RemoveBlockFiles(blocks, folder);
    if (run.hasher)
        FinishHash(&run, digest);
    return MergeFailure();
}

void MergedElement::SetMergedHookForTest(std::function<void(const TransferElementInfo &)> hook)
{
    QMutexLocker lock(&s_mergedMutex);
    s_mergedHook = std::move(hook);
}

MergeFailure MergedElement::Check(const QString &taskId,
                                  TransferElementInfo element,
                                  const std::atomic_bool *quit,
                                  MergedDigest *merged)
{
    const QString file = element.path + element.localname;
    HeldFolder::Fault fault;
    const HeldFolder folder = ElementFolder(taskId, element, &fault);
    // Before the file is opened here: this process's own open breaks the lease.
    qint64 leasedSize = 0;
    const QString leased = merged && !element.sha1.isEmpty() && folder.IsOpen()
                               ? merged->TakeFor(file, &leasedSize)
                               : QString();
    QFile opened;
    if (!folder.IsOpen() || !folder.Open(element.localname, O_RDONLY, &opened, &fault)) {
        const MergeFailure::Kind refused
            = folder.IsOpen() ? MergeFailure::LinkRefused : MergeFailure::FolderRefused;
        return Refused(&element,
                       fault,
                       file,
                       refused,
                       element.sha1.isEmpty() ? MergeFailure::WrongSize : MergeFailure::Unhashed);
    }
    MergeFailure failure;
    if (element.sha1.isEmpty()) {
        if (opened.size() == element.filesize)
            Log(LOG_INFO, "!!!hash is empty, but size is the same");
        else
            failure = MergeFailure::Of(MergeFailure::WrongSize, file);
    } else {
        failure = CheckDigest(taskId, &element, folder, &opened, quit, leased, leasedSize);
    }
    if (!failure.Failed())
        MergedTag::Remove(opened.handle());
    return failure;
}
