/*
 * Calls TaskDirector with hand-made file nodes and checks the outcome in three places: the tasks
 * DataCenter holds, the transfer queue, and the notices sent to the window. The first slot needs
 * stores that are not loaded yet and loads them at its end; the slots after it build on that.
 * Queues are reset before each slot, and the slots use file ids of their own, so TasksOf finds
 * just the tasks a slot has made. Direction 0 is a download and 1 an upload throughout.
 */
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/CTask.h"
#include "client/transfer/CTransferQueue.h"
#include "client/transfer/TaskDirector.h"
#include "testing/support/LogCapture.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"
#include "testing/support/WindowNoticesStandIn.h"

#include <QStandardPaths>
#include <QTemporaryDir>

using namespace TransferEngineFixture;

// Stands in for the shell's main window: records the notices.
class RecordingWindow : public WindowNoticesStandIn
{
public:
    // Keeps the notices in order of arrival, so a test can compare text, type and sequence in one
    // go.
    void ShowNotifyMessage(QString msg, int type) override { notices.append({msg, type}); }
    QList<QPair<QString, int>> notices;
};

namespace {
// Pick code and hash are derived from the id, so File("f1", ...) carries pick-f1 and SHA-f1, and a
// test can tell which node a stored value came from. The update time is text here and is expected
// back as a number in the task.
CFileNode File(const QString &id, const QString &name, qint64 size = 100)
{
    CFileNode file;
    file.SetId(id);
    file.SetName(name);
    file.SetType(1);
    file.SetSize(size);
    file.SetPickCode("pick-" + id);
    file.SetParentId("folder-1");
    file.SetUpdateTime("1700000000");
    file.SetSha1("SHA-" + id);
    return file;
}

// Returns copies taken at the time of the call. After a change the tests call it again instead of
// keeping an older list.
QList<TransferFileInfo> TasksOf(int direction, const QString &fileid)
{
    QList<TransferFileInfo> all;
    DataCenter::GetInstance()->GetAllTasks(direction == TRANSFER_UPLOAD, &all);
    QList<TransferFileInfo> matching;
    for (const TransferFileInfo &task : all) {
        if (task.fileid == fileid)
            matching.append(task);
    }
    return matching;
}
} // namespace

class TestTaskDirector : public QObject
{
    Q_OBJECT

private slots:
    void init() { ResetQueues(); }

    // First, before the stores load.
    void refusedWhileTheStoreLoads()
    {
        RecordingWindow window;
        // Prepares the transfer data without loading the stores, which is the state in which new
        // transfers are refused.
        RegisterOnly();
        QVERIFY(!TaskDirector::GetInstance()->NewTransfer(
            0, m_dir.path() + "/", File("early", "a.txt"), "folder-1", false, QString()));
        QVERIFY(!TaskDirector::GetInstance()->NewTransfer(
            1, "/tmp/a.txt", File("early", "a.txt"), "/tmp/a.txt", false, QString()));
        // Lets queued notices reach the window before they are compared.
        QCoreApplication::processEvents();
        QCOMPARE(window.notices,
                 (QList<QPair<QString, int>>{{"下载列表正在加载中，请稍后重试", 0},
                                             {"上传列表正在加载中，请稍后重试", 0}}));
        LoadStores();
        // Checked only after loading, to show that a refused call was not kept and carried out
        // later.
        QVERIFY(TasksOf(0, "early").isEmpty());
    }

    void newDownloadIsStoredAndQueued()
    {
        const QString folder = m_dir.path() + "/";
        QVERIFY(TaskDirector::GetInstance()->NewTransfer(
            0, folder, File("f1", "a:b.txt", 0), "folder-1", false, QString()));
        const QList<TransferFileInfo> tasks = TasksOf(0, "f1");
        QCOMPARE(tasks.size(), 1);
        const TransferFileInfo &task = tasks.first();
        // The colon is replaced in both names, so "a:b.txt" becomes "a_b.txt". The size of 0 also
        // shows that an empty file is accepted.
        QCOMPARE(task.name, QStringLiteral("a_b.txt"));
        QCOMPARE(task.localname, QStringLiteral("a_b.txt"));
        QCOMPARE(task.path, folder);
        QCOMPARE(task.pick, QStringLiteral("pick-f1"));
        QCOMPARE(task.targetid, QStringLiteral("folder-1"));
        QCOMPARE(task.modifytime, qint64(1700000000));
        QCOMPARE(task.sha1, QStringLiteral("SHA-f1"));
        // An id ending in "pdf" marks a preview, and the queue gives such tasks no slot; an
        // ordinary download must not look like one.
        QVERIFY(!task.taskid.contains("pdf"));
        QCOMPARE(Queue(0)->GetTaskState(task.taskid), 0);
    }

    // The same file into the same folder while the first task waits; again
    // once it is stopped; and into another folder.
    void duplicates()
    {
        const QString folder = m_dir.path() + "/dup/";
        const CFileNode file = File("dup", "d.txt");
        TaskDirector *director = TaskDirector::GetInstance();
        // Starts as true so that the check after the first call proves the director wrote false.
        bool same = true;
        QVERIFY(director->NewTransfer(
            TRANSFER_DOWNLOAD, folder, file, "folder-1", false, QString(), &same));
        QVERIFY(!same);
        // Created after the first call, so the single match below can only come from the second
        // one. That call still returns true: only the flag and the log tell that nothing was
        // added.
        LogCapture log;
        QVERIFY(director->NewTransfer(
            TRANSFER_DOWNLOAD, folder, file, "folder-1", false, QString(), &same));
        QVERIFY(same);
        QCOMPARE(TasksOf(0, "dup").size(), 1);
        QCOMPARE(log.Matching("exist the same file transfering").size(), 1);

        // A task with status 2 no longer counts as a transfer under way, so the same file and
        // folder give a second task. The other folder then adds a third without any stop.
        DataCenter::GetInstance()->SetTaskStatus(false, TasksOf(0, "dup").first().taskid, 2);
        QVERIFY(director->NewTransfer(
            TRANSFER_DOWNLOAD, folder, file, "folder-1", false, QString(), &same));
        QVERIFY(!same);
        QCOMPARE(TasksOf(0, "dup").size(), 2);

        QVERIFY(director->NewTransfer(
            TRANSFER_DOWNLOAD, folder + "other/", file, "folder-1", false, QString()));
        QCOMPARE(TasksOf(0, "dup").size(), 3);
    }

    // A preview never takes the name of a file already there: the viewer is
    // given the file the preview writes.
    void previewTakesAFreeNameAndJumpsTheQueue()
    {
        const QString folder = m_dir.path() + "/";
        // An empty file is enough to make the name taken, so the preview has to move on to
        // "doc_(1).pdf".
        QFile existing(folder + "doc.pdf");
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        QVERIFY(TaskDirector::GetInstance()->NewTransfer(
            0, folder, File("pv", "doc.pdf"), "folder-1", true, QString()));
        const TransferFileInfo task = TasksOf(0, "pv").first();
        QVERIFY(task.taskid.endsWith("pdf"));
        QCOMPARE(task.localname, QStringLiteral("doc_(1).pdf"));
        CTask *queued = nullptr;
        QVERIFY(Queue(0)->GetTask(task.taskid, &queued) >= 0);
        // At priority 4 the queue starts a task even when its slots are full.
        QCOMPARE(queued->GetPriority(), 4);

        QVERIFY(TaskDirector::GetInstance()->NewTransfer(
            0, folder, File("plain", "doc.pdf"), "folder-1", false, QString()));
        // doc.pdf is taken by the file and doc_(1).pdf by the preview. The suffix is added to the
        // last name tried, not counted up, which gives doc_(1)_(1).pdf and not doc_(2).pdf.
        QCOMPARE(TasksOf(0, "plain").first().localname, QStringLiteral("doc_(1)_(1).pdf"));
    }

    void nameArgumentReplacesTheItemName()
    {
        // A non-empty name argument wins over the node's own name, for the stored name as well as
        // the local one. The other slots pass an empty string and keep the node's name.
        QVERIFY(TaskDirector::GetInstance()->NewTransfer(
            0, m_dir.path() + "/named/", File("nm", "cloud.txt"), "folder-1", false, "mine.txt"));
        const TransferFileInfo task = TasksOf(0, "nm").first();
        QCOMPARE(task.name, QStringLiteral("mine.txt"));
        QCOMPARE(task.localname, QStringLiteral("mine.txt"));
    }

    void blobMappingIsStoredFinished()
    {
        // The mapping is found by pick code, so it must match the "pick-blob" that File derives
        // from the id, and it must be there before the transfer is requested.
        DataCenter::GetInstance()->AddDownloadMapping("pick-blob", "blob:http://x/1");
        QVERIFY(TaskDirector::GetInstance()->NewTransfer(
            0, m_dir.path() + "/", File("blob", "b?.txt", 512), "folder-1", false, QString()));
        const TransferFileInfo task = TasksOf(0, "blob").first();
        QCOMPARE(task.status, TASK_STATUS_FILE_FINISHED);
        // Nothing is left to fetch, so the loaded count equals the full size of 512. The name
        // keeps its "?" and the path is the system's download folder, not the folder passed in.
        QCOMPARE(task.loaded, qint64(512));
        QCOMPARE(task.name, QStringLiteral("b?.txt"));
        QCOMPARE(task.path,
                 QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + "/");
    }

    void specialUploadIsFollowed()
    {
        // An upload uses the local path as its file id, which is why TasksOf is asked for the
        // path. The flag that makes a download a preview here makes DataCenter remember the task
        // as the one to open.
        CFileNode local = File("/tmp/up.txt", "up.txt");
        QVERIFY(TaskDirector::GetInstance()->NewTransfer(
            1, "/tmp/up.txt", local, "/tmp/up.txt", true, QString()));
        const TransferFileInfo task = TasksOf(1, "/tmp/up.txt").first();
        QCOMPARE(DataCenter::GetInstance()->GetOpenAfterDownload(), task.taskid);
        QCOMPARE(Queue(1)->GetTaskState(task.taskid), 0);
    }

    void restoredTasksWaitStopped()
    {
        SaveTask(1, "restored-1", TASK_STATUS_STOPPED);
        SaveTask(1, "restored-2", TASK_STATUS_FILE_FINISHED);
        // Both saved statuses, stopped and finished, end in queue state 2, so a restore does not
        // set transfers going by itself.
        TaskDirector::GetInstance()->RestoreTasks(1);
        QCOMPARE(Queue(1)->GetTaskState("restored-1"), 2);
        QCOMPARE(Queue(1)->GetTaskState("restored-2"), 2);
    }

private:
    static void RegisterOnly() { DataCenter::GetInstance()->InitTransferData(); }

    QTemporaryDir m_dir;
};

VYN_TEST_MAIN(TestTaskDirector)
#include "tst_taskdirector.moc"
