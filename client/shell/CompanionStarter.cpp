/*
 * Launches the companion programs as child processes and feeds the viewers their data. A start
 * call first makes sure the program runs, then resets that viewer's list state and sends the first
 * chunk; each read report from the viewer sends the next one from the stored position. The
 * document viewer gets a single record after a delay instead. Processes and list states sit in
 * arrays indexed by the program's enum value, so a program's process and list share one index.
 * Starting blocks the calling thread while it waits for a process or its lock.
 */
#include "CompanionStarter.h"

#include "CompanionLists.h"
#include "client/api/CompanionSender.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "common/AppIds.h"
#include "common/CompanionStartup.h"
#include "common/Infor.h"
#include "common/LockFiles.h"
#include "common/Logger.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTimer>

namespace {
constexpr int kDocViewerDelayMs = 2000;
// Used twice: for a new process to start, and for a running one to take its lock or end.
constexpr int kStartWaitMs = 3000;
constexpr int kOldProcessWaitMs = 30000;
constexpr int kEndPollMs = 20;

// Empty until set, which StartCompanion reads as the application's own folder.
QString &CompanionFolder()
{
    static QString folder;
    return folder;
}

// The records go out on the companion hub's channels.
CompanionSender *Sender(const char *record)
{
    CompanionSender *sender = CompanionSender::Instance();
    if (!sender)
        Logger::GetInstance()->Write(LOG_INFO, "no companion sender for the %s", record);
    return sender;
}

// Ours and running but without its lock, a companion is either starting or
// ending: one that has just let its lock go must be started again, not taken
// for one that is starting. Whichever shows first decides.
bool EndsBeforeLocking(QProcess *process, const CompanionInfo &info)
{
    const QString lock = LockFilePath(QLatin1String(info.name), info.appId);
    const QDeadlineTimer deadline(kStartWaitMs);
    while (!deadline.hasExpired()) {
        // The short wait also paces the loop, giving about 150 rounds of 20 ms in the 3000 ms
        // limit. The state is tested as well because waitForFinished also returns false for a
        // process that had already ended.
        if (process->waitForFinished(kEndPollMs) || process->state() == QProcess::NotRunning)
            return true;
        if (IsLockHeld(lock))
            return false;
    }
    // Neither sign showed in time. The process still runs, so it counts as starting and no second
    // copy is launched.
    return false;
}

const char *StartFailureLine(CompanionProgram program)
{
    switch (program) {
    case CompanionProgram::Player:
        return "boot Player failed!";
    case CompanionProgram::Music:
        return "boot Music Player failed!";
    case CompanionProgram::Photo:
        return "boot photoviewer failed!";
    case CompanionProgram::DocViewer:
        return "boot docviewer failed!";
    case CompanionProgram::Support:
        break;
    }
    return "boot support failed!";
}
} // namespace

// A QProcess kills its program when it is destroyed, so deleting this object would end the
// companions it started.
CompanionStarter *CompanionStarter::Instance()
{
    static auto *starter = new CompanionStarter;
    return starter;
}

void CompanionStarter::Install()
{
    CompanionLauncher::SetInstance(Instance());
}

void CompanionStarter::SetCompanionFolder(QString folder)
{
    CompanionFolder() = folder;
}

// Companions start from the main client's own folder only, never from the
// search path.
bool CompanionStarter::StartCompanion(CompanionProgram program)
{
    const CompanionInfo &info = CompanionInfoOf(program);
    // The lock also shows a companion that was not started by this object, so success here does
    // not mean that m_companions holds a process for it.
    if (IsAppRunning(QLatin1String(info.name), QLatin1String(info.appId)))
        return true;
    // A reference to the array slot, so that the assignments below change the stored pointer and
    // not a local copy.
    QProcess *&process = m_companions[int(program)];
    // Ours and still starting: it takes its lock in a moment. Starting it
    // again would end it before it could.
    if (process && process->state() != QProcess::NotRunning && !EndsBeforeLocking(process, info))
        return true;
    // Only a process that has ended, or ended during the wait above, gets here. It is closed and
    // deleted before its slot is used again.
    if (process) {
        process->close();
        process->waitForFinished(kOldProcessWaitMs);
        delete process;
        process = nullptr;
    }
    const QString folder
        = CompanionFolder().isEmpty() ? QCoreApplication::applicationDirPath() : CompanionFolder();
    process = new QProcess(this);
    // Nothing reads what a companion prints: it goes where ours goes instead
    // of piling up in memory.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setProgram(QDir(folder).filePath(QLatin1String(info.name)));
    process->start(QIODevice::ReadWrite);
    // After a failure the process object stays in its slot, and the next call deals with it
    // through the checks above. A missing support program is logged only at debug level, the
    // viewers' failures as errors.
    if (!process->waitForStarted(kStartWaitMs)) {
        Logger::GetInstance()->Write(program == CompanionProgram::Support ? LOG_DEBUG : LOG_ERROR,
                                     "%s",
                                     StartFailureLine(program));
        return false;
    }
    if (program == CompanionProgram::Player)
        Logger::GetInstance()->Write(LOG_INFO, "boot Player successfully!");
    return true;
}

void CompanionStarter::StartSupport()
{
    StartCompanion(CompanionProgram::Support);
}

// False when this object never started the program, even if a copy from elsewhere is running. The
// state must be tested first, since waitForFinished returns false both on a timeout and for a
// process that is no longer running.
bool CompanionStarter::SupportProcessRuns(int waitMs)
{
    QProcess *process = m_companions[int(CompanionProgram::Support)];
    return process && process->state() != QProcess::NotRunning && !process->waitForFinished(waitMs);
}

// Returns -1 when the program could not be started and 1 otherwise, even if there was no list to
// send. The other viewers' start methods answer the same way.
int CompanionStarter::StartPlayer(QString fileId, QString folderId, CNode *node)
{
    if (!StartCompanion(CompanionProgram::Player))
        return -1;
    ListState &state = m_lists[int(CompanionProgram::Player)];
    // Position 0 makes the next chunk a first chunk and drops whatever was left of the previous
    // list.
    state = {folderId, fileId, 0};
    delete m_singleFile;
    m_singleFile = nullptr;
    // With a node given, the list is that one file instead of the folder's content. GetPlayerList
    // works on this copy and deletes it once used.
    if (node) {
        m_singleFile = new CFileNode;
        m_singleFile->CopyFrom(*node);
    }
    // The position is passed by address into the stored state, so the chunk builder leaves it
    // ready for OnReadCompleted.
    GetPlayerList(true, state.folderId, state.firstId, &state.nextIndex, m_singleFile);
    return 1;
}

int CompanionStarter::StartMusicPlayer(QString fileId, QString folderId)
{
    if (!StartCompanion(CompanionProgram::Music))
        return -1;
    ListState &state = m_lists[int(CompanionProgram::Music)];
    state = {folderId, fileId, 0};
    GetPlayerList(false, state.folderId, state.firstId, &state.nextIndex, nullptr);
    return 1;
}

int CompanionStarter::StartPhotoViewer(
    QString pictureId, QString name, QString sha1, QString pickCode, qint64 size, QString folderId)
{
    if (!StartCompanion(CompanionProgram::Photo))
        return -1;
    ListState &state = m_lists[int(CompanionProgram::Photo)];
    state = {folderId, pictureId, 0};
    // The picture's name, hash, pick code and size go out with this first chunk only; the stored
    // state keeps just its id.
    GetPhotoList(state.folderId, state.firstId, &state.nextIndex, name, sha1, pickCode, size);
    return 1;
}

int CompanionStarter::StartDocViewer(
    QString fileId, QString name, QString pickCode, QString url, QString extra)
{
    if (!StartCompanion(CompanionProgram::DocViewer))
        return -1;
    // The lambda holds copies of the arguments, as the caller's strings may be gone when it runs.
    // The login is read when the timer fires, not now.
    QTimer::singleShot(
        DocViewerDelayMs(), this, [=] { GetDocViewerData(fileId, name, pickCode, url, extra); });
    return 1;
}

// Returns a reference so that the delay can be assigned. A change affects later starts, not a
// timer already running.
int &CompanionStarter::DocViewerDelayMs()
{
    static int delay = kDocViewerDelayMs;
    return delay;
}

void CompanionStarter::GetPlayerList(
    bool isPlayer, QString folderId, QString firstFileId, int *nextIndex, CNode *singleFile)
{
    // The lines keep the names log readers know; the lists moved from
    // Requester to this starter, their chunks to CompanionLists.
    Infor trace(LOG_DEBUG, "Requester::GetPlayerList");
    // PlayerChunk makes the same test, but here it also saves fetching the folder for a list that
    // has ended.
    if (folderId.isEmpty() || firstFileId.isEmpty() || *nextIndex < 0)
        return;
    CDirNode folder;
    // A folder of one child ends after one chunk: child 0 is examined, the position reaches the
    // size 1 and becomes -1. A later read report then stops at the test above.
    if (singleFile) {
        folder.SetId(folderId);
        folder.AddChild(singleFile);
        // Only the starter's own copy is deleted here; any other node stays with its caller.
        if (singleFile == m_singleFile) {
            delete m_singleFile;
            m_singleFile = nullptr;
        }
    } else {
        // The folder is fetched again for each chunk and the position counts in its children, so
        // their order has to stay the same between chunks.
        DataCenter::GetInstance()->GetDirNode(folderId, &folder);
    }
    const QByteArray record = CompanionLists::PlayerChunk(
        isPlayer, folder, folderId, firstFileId, nextIndex, CompanionLogin::Current());
    if (!record.isEmpty())
        if (CompanionSender *sender = Sender("player list"))
            sender->SendToPlayer(isPlayer, record);
}

void CompanionStarter::GetPhotoList(QString folderId,
                                    QString firstPictureId,
                                    int *nextIndex,
                                    QString firstName,
                                    QString firstSha1,
                                    QString firstPickCode,
                                    qint64 firstSize)
{
    // Named as in GetPlayerList.
    Infor trace(LOG_DEBUG, "Requester::GetPhotoList");
    CDirNode folder;
    // An empty folder id skips the fetch, and PhotoChunk then returns an empty record.
    if (!folderId.isEmpty())
        DataCenter::GetInstance()->GetDirNode(folderId, &folder);
    const PhotoFileInfo first{firstPictureId, firstName, firstSha1, firstPickCode, firstSize};
    const QByteArray record
        = CompanionLists::PhotoChunk(folder, folderId, first, nextIndex, CompanionLogin::Current());
    if (!record.isEmpty())
        if (CompanionSender *sender = Sender("photo list"))
            sender->SendToPhotoViewer(record);
}

void CompanionStarter::GetDocViewerData(
    QString fileId, QString name, QString pickCode, QString url, QString extra)
{
    const QByteArray record
        = CompanionLists::DocRecord(fileId, name, pickCode, url, extra, CompanionLogin::Current());
    if (record.isEmpty()) {
        Logger::GetInstance()->Write(LOG_INFO, "the document's address does not fit the record");
        return;
    }
    if (CompanionSender *sender = Sender("document record"))
        sender->SendToDocViewer(record);
}

void CompanionStarter::OnReadCompleted(QString appId, QString folderId)
{
    auto matches = [&](CompanionProgram program) {
        // Both the program and the folder must match. If the viewer has moved from folder A to B,
        // a late report for A is ignored and does not advance B's list.
        return appId == QLatin1String(CompanionInfoOf(program).appId)
               && folderId == m_lists[int(program)].folderId;
    };
    if (matches(CompanionProgram::Music)) {
        ListState &state = m_lists[int(CompanionProgram::Music)];
        GetPlayerList(false, state.folderId, state.firstId, &state.nextIndex, nullptr);
    } else if (matches(CompanionProgram::Player)) {
        ListState &state = m_lists[int(CompanionProgram::Player)];
        GetPlayerList(true, state.folderId, state.firstId, &state.nextIndex, nullptr);
    } else if (matches(CompanionProgram::Photo)) {
        ListState &state = m_lists[int(CompanionProgram::Photo)];
        // The first picture's details are left empty here, but its stored id must still be passed,
        // because PhotoChunk refuses an empty one.
        GetPhotoList(state.folderId, state.firstId, &state.nextIndex, {}, {}, {}, 0);
    }
}

// Gives -1 both before a viewer's first list and after its last chunk.
int CompanionStarter::CompanionNextIndex(CompanionProgram program) const
{
    return m_lists[int(program)].nextIndex;
}
