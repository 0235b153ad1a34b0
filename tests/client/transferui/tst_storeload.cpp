// The download store as the first start finds it, through the save thread's
// load, the download page and the task director's refusal: a damaged store
// is set aside and told once and downloads work on a new one; a sound store
// that cannot be read is kept as it is, told, and loaded once it can be.
// Every row runs as an ordinary user, so that none passes only as root.
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/records/CFileNode.h"
#include "client/records/TransferCodes.h"
#include "client/transfer/CSaveDBThread.h"
#include "client/transfer/CTransferQueue.h"
#include "client/transfer/TaskDirector.h"
#include "client/transfer/TransferThreads.h"
#include "client/transferui/FileTransferUI.h"
#include "client/widgets/CPromptNothing.h"
#include "common/widgets/CTipWindow.h"
#include "testing/support/OrdinaryUser.h"
#include "testing/support/TestMain.h"
#include "testing/support/WindowNoticesStandIn.h"
#include "tests/client/core/StoreFixture.h"
#include "tests/client/transfer/TransferEngineFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <unistd.h>

namespace {
const char kHomeVariable[] = "VYN_STORE_LOAD_HOME";
const QString kUserId = QStringLiteral("4242");
constexpr int kWait = 30000;

enum Fault {
    CutInHalf,
    CutToOnePage,
    GarbledAfterMagic,
    GarbledAfterHeader,
    OwnWithoutPermission,
    OthersWithoutPermission,
    HeldByAnother,
};
enum Outcome { SetAside, Loaded, KeptUntilReadable };

QString UserFolder(const QString &home)
{
    return home + QStringLiteral("/Vyn/Vyn/User Data/") + kUserId;
}

QString Store(const QString &home)
{
    return UserFolder(home) + QStringLiteral("/download.db");
}

// The child tells the parent that it saw the store kept, so the parent can
// make it readable again.
QString ToldMark(const QString &home)
{
    return home + QStringLiteral("/told");
}

// The stores set aside, without their journal files.
QStringList Asides(const QString &home)
{
    QStringList asides;
    for (const QString &name : QDir(UserFolder(home))
                                   .entryList({QStringLiteral("download.db.damaged-*")},
                                              QDir::AllEntries | QDir::System)) {
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")))
            asides.append(name);
    }
    return asides;
}

// A store of several pages, as a client wrote it: one stopped task with
// enough elements to spread its tables over the file.
bool WriteStore(const QString &path)
{
    QStringList statements{QStringLiteral("PRAGMA journal_mode = WAL")};
    statements += StoreFixture::TableStatements();
    statements.append(QStringLiteral(
        "insert into file(taskid, type, fileid, name, localname, path, pick, status) "
        "values('t1', 1, 'f1', 'a.bin', 'a.bin', '/tmp/', 'p1', 2)"));
    for (int i = 0; i < 60; ++i) {
        statements.append(QStringLiteral("insert into element(taskid, pick, name, elementtype) "
                                         "values('t1', 'e%1', '%2', 3)")
                              .arg(i)
                              .arg(QString(200, QLatin1Char('n'))));
    }
    return StoreFixture::Exec(path, statements);
}

bool Damage(const QString &path, Fault fault)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 size = file.size();
    if (fault == CutInHalf)
        return file.resize(size / 2);
    if (fault == CutToOnePage)
        return file.resize(4096);
    const qint64 from = fault == GarbledAfterMagic ? 16 : 100;
    QByteArray garble(int(size - from), '\0');
    QRandomGenerator noise(7);
    for (char &byte : garble)
        byte = char(noise.bounded(256));
    return file.seek(from) && file.write(garble) == garble.size();
}

QString ToastText(FileTransferUI &page)
{
    CTipWindow *toast = page.GetToast();
    if (toast->isHidden())
        return QString();
    return toast->findChild<QLabel *>(QStringLiteral("label"))->text();
}

CFileNode File(const QString &id)
{
    CFileNode file;
    file.SetId(id);
    file.SetName(id + QStringLiteral(".txt"));
    file.SetType(1);
    file.SetSize(100);
    file.SetPickCode(QStringLiteral("pick-") + id);
    file.SetParentId(QStringLiteral("folder-1"));
    file.SetUpdateTime(QStringLiteral("1700000000"));
    return file;
}

class RecordingWindow : public WindowNoticesStandIn
{
public:
    void ShowNotifyMessage(QString msg, int) override { notices.append(msg); }
    QStringList notices;
};
} // namespace

class TestStoreLoad : public QObject
{
    Q_OBJECT

    // The parent's side: prepares the store as root, runs the row as the
    // ordinary user, makes a kept store readable once the child told it.
    void RunAsOrdinaryUser(Fault fault, Outcome outcome)
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(UserFolder(home.path())));
        const QString store = Store(home.path());
        QVERIFY(WriteStore(store));
        if (outcome == SetAside)
            QVERIFY(Damage(store, fault));
        const QByteArray before = [&] {
            QFile file(store);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(OrdinaryUser::Give(home.path()));
        if (fault == OwnWithoutPermission)
            QVERIFY(QFile::setPermissions(store, QFileDevice::Permissions()));
        if (fault == OthersWithoutPermission) {
            QCOMPARE(::chown(QFile::encodeName(store).constData(), 0, 0), 0);
            QVERIFY(QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
        if (fault == HeldByAnother) {
            holder.setDatabaseName(store);
            QVERIFY(holder.open());
            QSqlQuery lock(holder);
            QVERIFY(lock.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        QProcessEnvironment extra;
        extra.insert(QString::fromLatin1(kHomeVariable), home.path());
        bool passed = false;
        std::unique_ptr<QThread> child(
            QThread::create([&] { passed = OrdinaryUser::RunRow(extra); }));
        child->start();
        if (outcome == KeptUntilReadable) {
            for (int waited = 0; !QFile::exists(ToldMark(home.path())) && waited < 2 * kWait;
                 waited += 50)
                QThread::msleep(50);
            // Readable again: the owner given back, or the other program done.
            if (fault == OthersWithoutPermission)
                OrdinaryUser::Give(store);
            holder.close();
        }
        child->wait();
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
        QVERIFY(passed);
        const QStringList asides = Asides(home.path());
        if (outcome != SetAside) {
            QVERIFY2(asides.isEmpty(), qPrintable(asides.join(' ')));
            const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
            QCOMPARE(QFile::permissions(store) & ownerGroupOther,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return;
        }
        QCOMPARE(asides.size(), 1);
        QFile kept(UserFolder(home.path()) + QLatin1Char('/') + asides.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll() == before);
    }

    // The child's side, as the ordinary user: the program's start on that store.
    void RunStart(Outcome outcome)
    {
        const QString home = qEnvironmentVariable(kHomeVariable);
        qputenv("XDG_DATA_HOME", QFile::encodeName(home));
        RecordingWindow window;
        DataCenter *center = DataCenter::GetInstance();
        center->SetLoginInfo({}, kUserId, 0);
        QCOMPARE(SettingManager::GetInstance()->GetUserPath(), UserFolder(home));
        CSaveDBThread::SetCycleMsForTest(100);
        RegisterTransferThreads();
        QVERIFY(ThreadManager::GetInstance()->StartThread(THREAD_TYPE_SAVEDB, "savedb"));
        FileTransferUI page(nullptr, TRANSFER_DOWNLOAD);
        page.resize(1000, 600);
        page.show();
        page.Reset(true, true);
        const QString unreadable = TaskDirector::UnreadableStoreText(TRANSFER_DOWNLOAD);
        TaskDirector *director = TaskDirector::GetInstance();
        const QString dest = home + QStringLiteral("/down/");
        if (outcome == KeptUntilReadable) {
            QTRY_VERIFY_WITH_TIMEOUT(center->IsTransferUnreadable(false), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(page.GetPrompt()->GetTextLabel()->text(), unreadable, kWait);
            QVERIFY(!director->NewTransfer(0, dest, File("early"), "folder-1", false, QString()));
            QTRY_COMPARE_WITH_TIMEOUT(window.notices, QStringList{unreadable}, kWait);
            // Told again where the user looks when the page is opened.
            page.hide();
            page.show();
            QCOMPARE(ToastText(page), unreadable);
            QVERIFY(page.IsLoadTimerActive());
            QVERIFY(QFile::exists(Store(home)));
            QFile mark(ToldMark(home));
            QVERIFY(mark.open(QIODevice::WriteOnly));
        }
        QTRY_VERIFY_WITH_TIMEOUT(center->IsTransferLoaded(false), kWait);
        QVERIFY(!center->IsTransferUnreadable(false));
        // The page's timer ends with the load, and the page tells what it has to tell.
        QTRY_VERIFY_WITH_TIMEOUT(!page.IsLoadTimerActive(), kWait);
        const QStringList asides = Asides(home);
        if (outcome == SetAside) {
            QCOMPARE(asides.size(), 1);
            QCOMPARE(
                ToastText(page),
                QStringLiteral("下载列表文件已损坏，已另存为%1，列表已重建").arg(asides.first()));
            QCOMPARE(center->GetTaskCount(false), 0);
            // Told once: not again when the page is opened again.
            page.GetToast()->hide();
            page.hide();
            page.show();
            QCOMPARE(ToastText(page), QString());
        } else {
            QVERIFY(asides.isEmpty());
            QCOMPARE(center->GetTaskCount(false), 1);
            QCOMPARE(center->GetPendingElementCount(false, "t1"), 60);
            // Queued stopped, as every stored task at a start.
            QTRY_COMPARE_WITH_TIMEOUT(
                TransferEngineFixture::Queue(0)->GetTaskState("t1"), 2, kWait);
        }
        window.notices.clear();
        QVERIFY(director->NewTransfer(0, dest, File("later"), "folder-1", false, QString()));
        QCOMPARE(window.notices, QStringList());
        QCOMPARE(StoreFixture::Rows(Store(home), "select name from file where fileid = 'later'"),
                 QList<QStringList>{QStringList{"later.txt"}});
        ThreadManager::GetInstance()->StopThread(THREAD_TYPE_SAVEDB, "savedb");
        QTRY_VERIFY_WITH_TIMEOUT(
            ThreadManager::GetInstance()->IsThreadFinished(THREAD_TYPE_SAVEDB, "savedb"), kWait);
    }

private slots:
    void storeAtStart_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("outcome");
        QTest::newRow("body cut in half") << int(CutInHalf) << int(SetAside);
        QTest::newRow("cut to one page") << int(CutToOnePage) << int(SetAside);
        QTest::newRow("garbled after the first 16 bytes")
            << int(GarbledAfterMagic) << int(SetAside);
        QTest::newRow("garbled after the header") << int(GarbledAfterHeader) << int(SetAside);
        QTest::newRow("own store at mode 000") << int(OwnWithoutPermission) << int(Loaded);
        QTest::newRow("another user's store")
            << int(OthersWithoutPermission) << int(KeptUntilReadable);
        QTest::newRow("held by another program at start")
            << int(HeldByAnother) << int(KeptUntilReadable);
    }

    void storeAtStart()
    {
        QFETCH(int, fault);
        QFETCH(int, outcome);
        if (OrdinaryUser::IsChild()) {
            RunStart(Outcome(outcome));
            return;
        }
        if (!OrdinaryUser::Available())
            QSKIP("Only root can run the row as an ordinary user.");
        RunAsOrdinaryUser(Fault(fault), Outcome(outcome));
    }
};

VYN_TEST_MAIN(TestStoreLoad)
#include "tst_storeload.moc"
