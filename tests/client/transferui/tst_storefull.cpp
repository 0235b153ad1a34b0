// The download store when its writes fail for space, through the save
// thread, the download page and a download against the fake service: the page
// tells it once, the download goes on in memory, and once there is room
// again the save thread writes the store whole, so that the next start knows
// the task. The store is made full by the store's own seam (no page may be
// added), before or during the download, and by a small file system filled up.
// Each row runs in a child of its own: a process loads its stores once.
#include "client/core/CTransferData.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/core/TransferDatabase.h"
#include "client/records/CFileNode.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/CSaveDBThread.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/TaskDirector.h"
#include "client/transfer/TransferThreads.h"
#include "client/transferui/FileTransferUI.h"
#include "common/widgets/CTipWindow.h"
#include "testing/fakeservice/DriveRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/RowChild.h"
#include "testing/support/TestMain.h"
#include "testing/support/WindowNoticesStandIn.h"
#include "tests/client/core/StoreFixture.h"
#include "tests/client/transfer/TransferEngineFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {
const char kHomeVariable[] = "VYN_STORE_FULL_HOME";
constexpr int kWait = 30000;
constexpr qint64 kKiB = 1024;

enum Fill {
    // The seam, set before the download is asked for.
    SeamBefore,
    // The seam, set while the download's body is held half-way.
    SeamDuring,
    // A small file system under the data folder, filled before the download.
    SmallDisk,
};

QString UserFolder(const QString &home)
{
    return home + QStringLiteral("/Vyn/Vyn/User Data/") + QString::number(FakeApi::kUserId);
}

QString Store(const QString &home)
{
    return UserFolder(home) + QStringLiteral("/download.db");
}

// With the seam no page may be added: a store of small pages, and a folder
// whose name makes every row that holds it spill over a page, makes every
// new such row (a task, an element, a block, an item written) fail as on a
// full disk, while rows rewritten in place, or into pages a delete freed,
// still go in.
QString LongFolder(const QString &home)
{
    QString folder = home + QStringLiteral("/down");
    for (int i = 0; i < 4; ++i)
        folder += QLatin1Char('/') + QString(150, QLatin1Char('a' + i));
    return folder + QLatin1Char('/');
}

bool WriteSmallPagedStore(const QString &path)
{
    QStringList statements{QStringLiteral("PRAGMA page_size = 512"),
                           QStringLiteral("PRAGMA journal_mode = WAL")};
    statements += StoreFixture::TableStatements();
    return StoreFixture::Exec(path, statements);
}

// Writes into the folder's file system until it has no room left.
bool FillUp(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray chunk(int(4 * kKiB), 'f');
    while (filler.write(chunk) == chunk.size() && filler.flush()) {
    }
    return filler.error() != QFileDevice::NoError;
}

QString ToastText(FileTransferUI &page)
{
    CTipWindow *toast = page.GetToast();
    if (toast->isHidden())
        return QString();
    return toast->findChild<QLabel *>(QStringLiteral("label"))->text();
}

class RecordingWindow : public WindowNoticesStandIn
{
public:
    void ShowNotifyMessage(QString msg, int) override { notices.append(msg); }
    QStringList notices;
};

// A small file system mounted on a folder while it lives.
class SmallMount
{
public:
    explicit SmallMount(const QString &folder)
        : m_path(QFile::encodeName(folder))
    {}
    ~SmallMount()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    SmallMount(const SmallMount &) = delete;
    SmallMount &operator=(const SmallMount &) = delete;

    // False, with errno kept, when this process may not mount.
    bool Mount()
    {
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, "size=1m,mode=0700") == 0;
        return m_mounted;
    }

private:
    QByteArray m_path;
    bool m_mounted = false;
};
} // namespace

class TestStoreFull : public QObject
{
    Q_OBJECT

    static void StopThreads(const QList<QPair<ThreadType, QString>> &threads)
    {
        ThreadManager *manager = ThreadManager::GetInstance();
        for (const auto &thread : threads)
            manager->StopThread(thread.first, thread.second);
        for (const auto &thread : threads)
            QTRY_VERIFY_WITH_TIMEOUT(manager->IsThreadFinished(thread.first, thread.second), kWait);
    }

    static QList<QStringList> TaskRows(const QString &taskId)
    {
        return StoreFixture::Rows(
            Store(qEnvironmentVariable(kHomeVariable)),
            QStringLiteral("select status from file where taskid = '%1'").arg(taskId));
    }

    // The child's side: a download while the store has no room.
    void RunDownload(Fill fill)
    {
        const QString home = qEnvironmentVariable(kHomeVariable);
        qputenv("XDG_DATA_HOME", QFile::encodeName(home));
        FakeApi api;
        QVERIFY(api.IsRunning());
        DriveRoutes::Register(&api.Service());
        const QByteArray content
            = QByteArray("kept in memory while the disk is full\n").repeated(7000);
        const qint64 id = api.AddFile(QStringLiteral("full.txt"), content);
        CFileNode file;
        file.SetId(QString::number(id));
        file.SetName(QStringLiteral("full.txt"));
        file.SetType(1);
        file.SetSize(content.size());
        file.SetPickCode(api.PickCode(id));
        file.SetParentId(QStringLiteral("0"));
        file.SetSha1(QString::fromLatin1(
            QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex().toUpper()));
        QCOMPARE(SettingManager::GetInstance()->GetUserPath(), UserFolder(home));
        const QString dest = fill == SmallDisk ? home + QStringLiteral("/down/") : LongFolder(home);
        QVERIFY(QDir().mkpath(dest));
        if (fill != SmallDisk)
            QVERIFY(WriteSmallPagedStore(Store(home)));
        if (fill == SeamDuring) {
            api.Service().SetFault(QStringLiteral("GET"),
                                   QString::fromLatin1(DriveRoutes::kDownloadLabel),
                                   "/file/*",
                                   FakeFault::HoldAfter(content.size() / 2).Times(1));
        }
        CSaveDBThread::SetCycleMsForTest(100);
        SettingManager::GetInstance()->SetAwayModeBlockSleep(false);
        CUtility::SetWaitPassMsForTest(5);
        RecordingWindow window;
        RegisterTransferThreads();
        ThreadManager::GetInstance()->Init();
        QVERIFY(ThreadManager::GetInstance()->StartThread(THREAD_TYPE_SAVEDB, "savedb"));
        FileTransferUI page(nullptr, TRANSFER_DOWNLOAD);
        page.resize(1000, 600);
        page.show();
        page.Reset(true, true);
        DataCenter *center = DataCenter::GetInstance();
        QTRY_VERIFY_WITH_TIMEOUT(center->IsTransferLoaded(false), kWait);
        if (fill == SeamBefore)
            TransferDatabase::SetFullForTest(true);
        if (fill == SmallDisk)
            QVERIFY(FillUp(UserFolder(home)));
        QVERIFY(TaskDirector::GetInstance()->NewTransfer(
            0, dest, file, QStringLiteral("0"), false, QString()));
        QList<TransferFileInfo> tasks;
        center->GetAllTasks(false, &tasks);
        QCOMPARE(tasks.size(), 1);
        const QString taskId = tasks.first().taskid;
        if (fill == SeamDuring) {
            QTRY_VERIFY_WITH_TIMEOUT(api.Service().HeldCount() == 1, kWait);
            TransferDatabase::SetFullForTest(true);
            api.Service().ReleaseHolds();
        }
        // Told once on the page, and the download goes on.
        QTRY_COMPARE_WITH_TIMEOUT(ToastText(page), FileTransferUI::SpaceText(), kWait);
        page.GetToast()->hide();
        QTRY_COMPARE_WITH_TIMEOUT(
            TransferEngineFixture::StoredStatus(0, taskId), int(TASK_STATUS_FILE_FINISHED), kWait);
        QFile written(dest + file.GetName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll() == content);
        // The task made while the store was full is in memory only.
        if (fill != SeamDuring)
            QCOMPARE(TaskRows(taskId), QList<QStringList>());
        page.NoticeTickForTest();
        QCOMPARE(ToastText(page), QString());
        QCOMPARE(window.notices, QStringList());

        // Room again: the save thread writes the store whole.
        if (fill == SmallDisk)
            QVERIFY(QFile::remove(UserFolder(home) + QStringLiteral("/filler")));
        else
            TransferDatabase::SetFullForTest(false);
        QTRY_COMPARE_WITH_TIMEOUT(
            TaskRows(taskId),
            QList<QStringList>{QStringList{QString::number(TASK_STATUS_FILE_FINISHED)}},
            kWait);
        page.NoticeTickForTest();
        QCOMPARE(ToastText(page), QString());
        StopThreads({{THREAD_TYPE_SAVEDB, QStringLiteral("savedb")},
                     {THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0")},
                     {THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1")}});
        // The next start knows the task, finished.
        CTransferData next;
        next.Init(0, Store(home));
        QVERIFY(next.Load());
        TransferFileInfo task;
        QVERIFY(next.GetTask(taskId, &task));
        QCOMPARE(task.status, int(TASK_STATUS_FILE_FINISHED));
    }

private slots:
    void toldOnceAndWrittenWholeWhenThereIsRoom_data()
    {
        QTest::addColumn<int>("fill");
        QTest::newRow("full before the download") << int(SeamBefore);
        QTest::newRow("full during the download") << int(SeamDuring);
        QTest::newRow("a small file system filled up") << int(SmallDisk);
    }

    void toldOnceAndWrittenWholeWhenThereIsRoom()
    {
        QFETCH(int, fill);
        if (RowChild::IsChild()) {
            RunDownload(Fill(fill));
            return;
        }
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(UserFolder(home.path())));
        SmallMount disk(UserFolder(home.path()));
        if (fill == SmallDisk && !disk.Mount()) {
            QSKIP(qPrintable(QStringLiteral("needs CAP_SYS_ADMIN to mount a small tmpfs (%1)")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        }
        QProcessEnvironment extra;
        extra.insert(QString::fromLatin1(kHomeVariable), home.path());
        QVERIFY(RowChild::Run(extra, 4 * kWait));
    }
};

VYN_TEST_MAIN(TestStoreFull)
#include "tst_storefull.moc"
