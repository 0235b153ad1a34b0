// Folder uploads as the files page hands them over, with the real queue,
// managers and block threads against the fake service, watched in the upload
// list's row: the home folder that holds this client's own data folder, and
// a folder whose file changes while it uploads, beside an empty folder. Each
// row's task ends and says how; none stands at 0B/S. The client keeps its
// locks on its store throughout.
#include "client/browser/UploadIntake.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferLifecycle.h"
#include "client/transfer/CTransferManageThread.h"
#include "client/transfer/CTransferThread.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/TaskDirector.h"
#include "client/transfer/TransferPacing.h"
#include "client/transfer/TransferQuitWait.h"
#include "client/transferui/CTransferItem.h"
#include "client/transferui/CTransferListView.h"
#include "client/widgets/QStatusLabel.h"
#include "common/widgets/CLabelButton.h"
#include "testing/fakeservice/FakeObjectStore.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeDriveHelpers.h"
#include "testing/support/ProcessLocks.h"
#include "testing/support/TestHome.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QSemaphore>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <functional>

using namespace TransferEngineFixture;

namespace {
// Every step here is local and the retry pauses are cut to a millisecond:
// a row's task ends within seconds even on a busy machine. A row that shows
// the same thing for this long stands, as the one in the window stood until
// its task was deleted.
constexpr int kStandMs = 30000;
constexpr int kRunMs = 120000;
constexpr int kTickMs = 50;
const QString kChanging = QStringLiteral("draft.txt");
// One byte more than a piece of the hash: a file hashed in two pieces.
constexpr qint64 kTwoHashPieces = 10 * 1024 * 1024 + 1;

// What the row shows, all its texts in one line.
QString Shown(CTransferItem *row)
{
    if (!row)
        return QStringLiteral("(no row)");
    return QStringList{row->GetFirstLine()->GetStatusText(),
                       row->GetFirstLine()->GetDetailText(),
                       row->GetSize()->text(),
                       QString::number(row->GetProgress()->value()),
                       row->GetSecondLine()->GetStatusText(),
                       row->GetSecondLine()->GetDetailText()}
        .join(QStringLiteral(" | "));
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

class TestFolderUpload : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<QWidget> m_page;
    CTransferListView *m_view = nullptr;
    QTemporaryDir m_dir;
    // The file the chunk hook changes, and how many more times it does.
    QString m_changing;
    std::atomic<int> m_changesLeft{0};
    std::atomic<int> m_changes{0};
    // The client writes its store all through an upload; when set, one write
    // follows right after each store file is hashed, where in the window one
    // follows by chance.
    std::atomic<bool> m_writeStoreAfterHash{false};
    // When set, the next piece of the changing file's hash waits for the
    // row's stop: hashed tells the test, stopped lets the hash go on.
    std::atomic<bool> m_holdAtHash{false};
    QSemaphore m_hashed;
    QSemaphore m_stopped;
    QStringList m_managers;

    static QString Store() { return DataCenter::GetInstance()->GetTransferStorePath(true); }

    static QStringList StoreFiles() { return {Store(), Store() + QStringLiteral("-shm")}; }

    // The changing file's text, version a digit; it names the file, so that
    // no other row's upload holds the same bytes for a quick upload to find.
    QByteArray Version(int digit) const
    {
        return m_changing.toUtf8() + " version " + QByteArray::number(digit) + "\n";
    }

    void OnHashed(const TransferElementInfo &element)
    {
        if (element.fileid == m_changing && m_holdAtHash.exchange(false)) {
            m_hashed.release();
            m_stopped.tryAcquire(1, kRunMs);
        }
        if (element.fileid == m_changing && m_changesLeft.fetch_sub(1) > 0) {
            // Another text of the same length, saved a second later: never
            // the first one (version 0), nor the one before.
            const int n = ++m_changes;
            Write(m_changing, Version(1 + n % 9));
            QFile(m_changing)
                .setFileTime(QDateTime::currentDateTime().addSecs(n),
                             QFileDevice::FileModificationTime);
        }
        if (m_writeStoreAfterHash && element.path.startsWith(QFileInfo(Store()).path())) {
            TransferFileInfo scratch;
            scratch.taskid = QStringLiteral("scratch");
            scratch.name = QString::number(++m_changes);
            DataCenter::GetInstance()->SaveTaskInfo(true, scratch.taskid, scratch);
        }
    }

    // Hands the path over as the files page does for the picker's choice (a
    // folder's path ends in "/") and gives the new task's id.
    QString Upload(const QString &path)
    {
        QList<TransferFileInfo> before;
        DataCenter::GetInstance()->GetAllTasks(true, &before);
        const UploadIntake intake(
            [](const QString &name) { return CUtility::IsUploadFiltered(name); });
        const UploadIntake::Plan plan = intake.Take({path}, QStringLiteral("0"), QString(), false);
        for (const UploadIntake::Record &record : plan.records) {
            TaskDirector::GetInstance()->NewTransfer(TRANSFER_UPLOAD,
                                                     record.parent,
                                                     *record.node,
                                                     record.parent,
                                                     plan.special,
                                                     QString());
        }
        QList<TransferFileInfo> after;
        DataCenter::GetInstance()->GetAllTasks(true, &after);
        for (const TransferFileInfo &task : after) {
            if (std::none_of(before.cbegin(), before.cend(), [&](const TransferFileInfo &old) {
                    return old.taskid == task.taskid;
                })) {
                m_managers << task.taskid + QStringLiteral("_1");
                return task.taskid;
            }
        }
        return QString();
    }

    CTransferItem *Row(const QString &taskId)
    {
        return static_cast<CTransferItem *>(m_view->GetItemById(taskId));
    }

    // Ticks the list as its timer does until the task's row shows an end
    // (and, when given, until reached holds). What the row showed last;
    // false when it stood.
    bool Ended(const QString &taskId, QString *shown, const std::function<bool()> &reached = {})
    {
        QElapsedTimer run;
        run.start();
        QElapsedTimer still;
        still.start();
        shown->clear();
        while (run.elapsed() < kRunMs) {
            m_view->TickForTest();
            CTransferItem *row = Row(taskId);
            const QString now = Shown(row);
            if (now != *shown)
                still.restart();
            *shown = now;
            const QString status = row ? row->GetSecondLine()->GetStatusText() : QString();
            if ((status == QStringLiteral("已完成") || status == QStringLiteral("已停止"))
                && (!reached || reached()))
                return true;
            if (still.elapsed() > kStandMs) {
                *shown = QStringLiteral("the row stood at: ") + *shown;
                return false;
            }
            QTest::qWait(kTickMs);
        }
        *shown = QStringLiteral("the row never ended: ") + *shown;
        return false;
    }

    // Clicks the row's stop while the changing file's hash waits, and lets
    // the hash go on once the stop has reached the task.
    bool StopWhileHashed(const QString &taskId)
    {
        QElapsedTimer run;
        run.start();
        while (!m_hashed.tryAcquire()) {
            if (run.elapsed() > kRunMs)
                return false;
            QTest::qWait(kTickMs);
        }
        m_view->TickForTest();
        if (!Row(taskId))
            return false;
        DialogTest::Click(Row(taskId)->GetAction());
        int status = TASK_STATUS_TRANSFERRING;
        while (status != TASK_STATUS_STOPPED && run.elapsed() < kRunMs) {
            QTest::qWait(kTickMs);
            DataCenter::GetInstance()->GetTaskStatus(true, taskId, &status);
        }
        m_stopped.release();
        return status == TASK_STATUS_STOPPED;
    }

    // Clicks the row's start once the row offers it: the row shows a start
    // or stop the queue has in hand as done until the queue's next turn.
    bool ClickStart(const QString &taskId)
    {
        QElapsedTimer run;
        run.start();
        for (;;) {
            m_view->TickForTest();
            if (Row(taskId) && Row(taskId)->GetMode() == 1) {
                DialogTest::Click(Row(taskId)->GetAction());
                return true;
            }
            if (run.elapsed() > kRunMs)
                return false;
            QTest::qWait(kTickMs);
        }
    }

    QMap<QString, FakeEntry> Drive()
    {
        return FakeDriveHelpers::Tree(m_api->Service(), FakeApi::kUserId, 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The stores open as the signed-in account's, under the test home.
        m_api = std::make_unique<FakeApi>();
        LoadStores();
        ThreadManager *threads = ThreadManager::GetInstance();
        threads->RegisterCreator(THREAD_TYPE_TRANSFER_MANAGE,
                                 [] { return new CTransferManageThread; });
        threads->RegisterCreator(THREAD_TYPE_UPLOAD_BLOCK, [] { return new CTransferThread; });
        threads->StartThread(THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1"));
        TransferQuitWait::SetPassMsForTest(5);
        TransferPacing::SetPauseForTest([](int ms, const char *reason) {
            QThread::msleep(qstrcmp(reason, "retry") == 0 ? 1 : qMin(ms, 20));
        });
        TransferPacing::SetChunkHookForTest(
            [this](const TransferElementInfo &element) { OnHashed(element); });
        SettingManager::GetInstance()->SetAwayModeBlockSleep(false);
        DataCenter::GetInstance()->SetUploadLimits(1LL << 40, 1000);
        CTransferListView::SetTickPeriodForTest(3600 * 1000);
        m_page = std::make_unique<QWidget>();
        m_page->resize(1100, 600);
        m_view = new CTransferListView(m_page.get(), 64, 64, TRANSFER_UPLOAD);
        m_view->setGeometry(0, 0, 1095, 580);
        m_page->show();
        m_view->UpdateLayout();
    }

    void init()
    {
        // The old one goes first: it puts back what the process had before it.
        m_api.reset();
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        m_changing.clear();
        m_changesLeft = 0;
        m_writeStoreAfterHash = false;
        m_holdAtHash = false;
        m_hashed.tryAcquire(m_hashed.available());
        m_stopped.tryAcquire(m_stopped.available());
    }

    void cleanup()
    {
        // A hash a failed row left waiting goes on.
        m_stopped.release();
        CUtility::WaitAllTransferQuit(m_managers);
        m_managers.clear();
        ResetQueues();
    }

    void cleanupTestCase()
    {
        ThreadManager *threads = ThreadManager::GetInstance();
        threads->StopThread(THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1"));
        QTRY_VERIFY_WITH_TIMEOUT(
            threads->IsThreadFinished(THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1")), 30000);
        TransferPacing::SetChunkHookForTest(nullptr);
        TransferPacing::SetPauseForTest(nullptr);
        m_page.reset();
    }

    // The store's file picked on its own is refused unread: the row names
    // the failure, nothing is sent, the locks stay.
    void storeFilePickedOnItsOwn()
    {
        QCOMPARE(ProcessLocks::Held(StoreFiles()), QStringList({"upload.db", "upload.db-shm"}));
        const QString taskId = Upload(Store() + QStringLiteral("-shm"));
        QVERIFY(!taskId.isEmpty());
        QString shown;
        QVERIFY2(Ended(taskId, &shown), qPrintable(shown));
        QCOMPARE(Row(taskId)->GetSecondLine()->GetStatusText(), QStringLiteral("已停止"));
        QCOMPARE(Row(taskId)->GetSecondLine()->GetDetailText(), QStringLiteral("文件打开错误"));
        for (const FakeRequest &request : m_api->Service().Requests())
            QVERIFY2(request.host != FakeObjectStore::Host(), qPrintable(request.path));
        QCOMPARE(ProcessLocks::Held(StoreFiles()), QStringList({"upload.db", "upload.db-shm"}));
    }

    // The folder that stood in the window: the home folder, with this
    // client's own data folder (its live stores among it), a file of the
    // user's and an empty folder, as a desktop home has. The data folder is
    // left out and never read; the rest reaches the drive.
    void homeWithTheOwnDataFolder()
    {
        const QString home = TestHome::Path();
        const QString data = SettingManager::GetInstance()->GetUserDataPath();
        QVERIFY(QFileInfo(Store()).canonicalFilePath().startsWith(QDir(home).canonicalPath()));
        QVERIFY(QFileInfo(data).canonicalFilePath().startsWith(QDir(home).canonicalPath()));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/Public")));
        QVERIFY(Write(home + QStringLiteral("/notes.txt"), "a note of the user's\n"));
        QCOMPARE(ProcessLocks::Held(StoreFiles()), QStringList({"upload.db", "upload.db-shm"}));
        m_writeStoreAfterHash = true;
        const QString taskId = Upload(home + QLatin1Char('/'));
        QVERIFY(!taskId.isEmpty());
        QString shown;
        QVERIFY2(Ended(taskId, &shown), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("已完成")), qPrintable(shown));
        const QMap<QString, FakeEntry> drive = Drive();
        const QString top = QFileInfo(home).fileName() + QLatin1Char('/');
        QVERIFY2(drive.contains(top + QStringLiteral("notes.txt"))
                     && drive.contains(top + QStringLiteral("Public/")),
                 qPrintable(drive.keys().join(QLatin1Char(','))));
        for (const QString &path : drive.keys())
            QVERIFY2(!path.contains(QStringLiteral("User Data")), qPrintable(path));
        // Nothing of the store was read: this process still holds SQLite's locks.
        QCOMPARE(ProcessLocks::Held(StoreFiles()), QStringList({"upload.db", "upload.db-shm"}));
    }

    // A file that changes after it was hashed is refused at its completion
    // and started afresh behind the folder that waits for it. Changed once,
    // the next try takes its new bytes; changed every time, it ends failed
    // once its retries are spent. Either way the task ends, the empty folder
    // is made, and the row says so.
    void changingFileBesideAnEmptyFolder_data()
    {
        QTest::addColumn<int>("changes");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("detail");
        QTest::newRow("changed once") << 1 << QStringLiteral("已完成") << QString();
        QTest::newRow("changed every time")
            << 100 << QStringLiteral("已停止") << QStringLiteral("部分未完成");
    }

    void changingFileBesideAnEmptyFolder()
    {
        QFETCH(int, changes);
        QFETCH(QString, status);
        QFETCH(QString, detail);
        const QString root
            = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/docs")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/empty")));
        QVERIFY(Write(root + QStringLiteral("/docs/plain.txt"), "plain\n"));
        m_changing = root + QStringLiteral("/docs/") + kChanging;
        QVERIFY(Write(m_changing, Version(0)));
        m_changesLeft = changes;
        const QString taskId = Upload(root + QLatin1Char('/'));
        QVERIFY(!taskId.isEmpty());
        QString shown;
        QVERIFY2(Ended(taskId, &shown), qPrintable(shown));
        CTransferItem *row = Row(taskId);
        QVERIFY(row);
        QCOMPARE(row->GetSecondLine()->GetStatusText(), status);
        QCOMPARE(row->GetSecondLine()->GetDetailText(), detail);
        const QMap<QString, FakeEntry> drive = Drive();
        const QString top = QFileInfo(root).fileName() + QLatin1Char('/');
        QVERIFY2(drive.contains(top + QStringLiteral("docs/plain.txt"))
                     && drive.contains(top + QStringLiteral("empty/")),
                 qPrintable(drive.keys().join(QLatin1Char(','))));
        const QString changed = top + QStringLiteral("docs/") + kChanging;
        if (status == QStringLiteral("已完成")) {
            QVERIFY(drive.contains(changed));
            QCOMPARE(FakeDriveHelpers::EntrySha1(drive.value(changed)),
                     FakeDriveHelpers::FileSha1(m_changing));
        } else {
            QVERIFY(!drive.contains(changed));
            TransferFileInfo task;
            DataCenter::GetInstance()->GetTaskInfo(true, taskId, &task);
            QCOMPARE(task.failed.size(), 1);
            QCOMPARE(task.failed.first().message, QStringLiteral("文件在上传过程中被修改"));
        }
    }

    // A task whose last run left a file unfinished, started again with the
    // row's button: the file failed in that run (it kept changing) or the
    // user stopped the task while the file was hashed, and it is kept or
    // deleted before the start. A kept file is sent; a deleted one fails
    // as missing and the rest of the folder is done, at this start and at
    // the next alike. An empty folder made meanwhile is created, so
    // each run is known by its folder in the drive.
    void startAgainAfterTheLastRun_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("gone");
        QTest::newRow("failed, then kept") << false << false;
        QTest::newRow("failed, then gone") << false << true;
        QTest::newRow("stopped while hashed, then kept") << true << false;
        QTest::newRow("stopped while hashed, then gone") << true << true;
    }

    void startAgainAfterTheLastRun()
    {
        QFETCH(bool, stopped);
        QFETCH(bool, gone);
        const QString name = QString::fromLatin1(QTest::currentDataTag())
                                 .remove(QLatin1Char(','))
                                 .replace(QLatin1Char(' '), QLatin1Char('_'));
        const QString root = m_dir.filePath(name);
        QVERIFY(QDir().mkpath(root));
        QVERIFY(Write(root + QStringLiteral("/plain.txt"), "plain\n"));
        m_changing = root + QLatin1Char('/') + kChanging;
        if (stopped) {
            // Two pieces to hash: the stop is seen before the second.
            QFile file(m_changing);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(kTwoHashPieces));
            m_holdAtHash = true;
        } else {
            QVERIFY(Write(m_changing, Version(0)));
            m_changesLeft = 100;
        }
        const QString taskId = Upload(root + QLatin1Char('/'));
        QVERIFY(!taskId.isEmpty());
        if (stopped)
            QVERIFY(StopWhileHashed(taskId));
        QString shown;
        QVERIFY2(Ended(taskId, &shown), qPrintable(shown));
        QCOMPARE(Row(taskId)->GetSecondLine()->GetStatusText(), QStringLiteral("已停止"));
        m_changesLeft = 0;
        if (gone)
            QVERIFY(QFile::remove(m_changing));
        const QString top = name + QLatin1Char('/');
        // A deleted file's task is started twice: the second start ends as the first.
        const QStringList folders = gone ? QStringList{"empty", "again"} : QStringList{"empty"};
        for (const QString &folder : folders) {
            QVERIFY(QDir().mkpath(root + QLatin1Char('/') + folder));
            QVERIFY(ClickStart(taskId));
            // The new run may end between two ticks: it is known by its folder.
            const QString made = top + folder + QLatin1Char('/');
            QVERIFY2(Ended(taskId, &shown, [this, made] { return Drive().contains(made); }),
                     qPrintable(shown));
            const QMap<QString, FakeEntry> drive = Drive();
            QVERIFY2(drive.contains(top + QStringLiteral("plain.txt")),
                     qPrintable(drive.keys().join(QLatin1Char(','))));
            TransferFileInfo task;
            DataCenter::GetInstance()->GetTaskInfo(true, taskId, &task);
            if (!gone) {
                QCOMPARE(Row(taskId)->GetSecondLine()->GetStatusText(), QStringLiteral("已完成"));
                QVERIFY(task.failed.isEmpty() && task.pending.isEmpty());
                QCOMPARE(FakeDriveHelpers::EntrySha1(drive.value(top + kChanging)),
                         FakeDriveHelpers::FileSha1(m_changing));
                continue;
            }
            QCOMPARE(Row(taskId)->GetSecondLine()->GetStatusText(), QStringLiteral("已停止"));
            QCOMPARE(Row(taskId)->GetSecondLine()->GetDetailText(), QStringLiteral("部分未完成"));
            QVERIFY(task.pending.isEmpty());
            QCOMPARE(task.failed.size(), 1);
            QCOMPARE(task.failed.first().fileid, m_changing);
            QCOMPARE(task.failed.first().error, TRANSFER_ERROR_FILE_MISSING);
            QVERIFY(!drive.contains(top + kChanging));
        }
    }
};

VYN_TEST_MAIN(TestFolderUpload)
#include "tst_folderupload.moc"
