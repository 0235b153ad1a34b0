// The download store as the first start finds it, through the save thread's
// load, the download page and the task director's refusal: a damaged store
// is set aside and told once and downloads work on a new one; a sound store
// that cannot be read or written is kept as it is, told, and loaded once it
// can be; the user's own files beside it are put right, and what stands in a
// journal file's place is moved aside. Every row runs as an ordinary user,
// so that none passes only as root.
#include "StoreLoadSuite.h"
#include "testing/support/TestMain.h"

using namespace StoreLoad;

class TestStoreLoad : public Suite
{
    Q_OBJECT

private:
    // The row's fault, planted once the home is the ordinary user's.
    static bool Plant(Fault fault, const QString &home)
    {
        const QString store = Store(home);
        const QByteArray root = QFile::encodeName(UserFolder(home));
        switch (fault) {
        case OwnWithoutPermission:
            return QFile::setPermissions(store, QFileDevice::Permissions());
        case OwnJournalsWithoutPermission:
            return QFile::setPermissions(store + "-wal", QFileDevice::Permissions())
                   && QFile::setPermissions(store + "-shm", QFileDevice::Permissions());
        case OthersWithoutPermission:
            return ::chown(QFile::encodeName(store).constData(), 0, 0) == 0
                   && QFile::setPermissions(store, kOwnerOnly);
        case OthersLog:
            return ::chown(QFile::encodeName(store + "-wal").constData(), 0, 0) == 0
                   && QFile::setPermissions(store + "-wal", kOwnerOnly);
        case ForeignHeaderInUnwritableFolder:
        case FolderInLogsPlaceInUnwritableFolder:
        case SoundStoreInUnwritableFolder:
        case SoundStoreInUnwritableFolderWithJournals:
            return ::chown(root.constData(), 0, 0) == 0 && ::chmod(root.constData(), 0755) == 0;
        case ForeignHeaderWithOthersJournal:
            return ::chown(QFile::encodeName(store + "-journal").constData(), 0, 0) == 0
                   && QFile::setPermissions(store + "-journal", kOwnerOnly);
        default:
            return true;
        }
    }

    // The parent's side: prepares the store as root, runs the row as the
    // ordinary user, puts a kept store right once the child told it.
    void RunAsOrdinaryUser(Fault fault, Outcome outcome)
    {
        QTemporaryDir home(OrdinaryUser::TempPath() + QStringLiteral("/vyn-row-XXXXXX"));
        QVERIFY(QDir().mkpath(UserFolder(home.path())));
        const QString store = Store(home.path());
        QVERIFY(WriteStore(store));
        if (LeavesLogOfCrash(fault))
            QVERIFY(LeaveLogOfCrash(store));
        if (fault == FolderInIndexPlace)
            QVERIFY(LoadOnce(store));
        if (fault == FolderInLogsPlace || fault == FolderInLogsPlaceInUnwritableFolder
            || fault == FolderInIndexPlace)
            QVERIFY(QDir().mkpath(store + Journal(fault) + QStringLiteral("/inside")));
        const QString target = LinkTarget(home.path(), fault);
        if (fault == LinkInLogsPlace || fault == LinkInIndexPlace) {
            QVERIFY(QDir().mkpath(QFileInfo(target).path()));
            QFile outside(target);
            if (fault == LinkInIndexPlace)
                QVERIFY(outside.open(QIODevice::WriteOnly) && outside.write(kOutsideBytes) > 0);
            outside.close();
            QVERIFY(QFile::link(target, store + Journal(fault)));
        }
        if (outcome == SetAside || outcome == DamagedUntilWritable)
            QVERIFY(Damage(store, fault));
        QFile journal(store + QStringLiteral("-journal"));
        if (fault == ForeignHeaderWithOthersJournal)
            QVERIFY(journal.open(QIODevice::WriteOnly) && journal.write("journal") == 7);
        journal.close();
        const QByteArray before = [&] {
            QFile file(store);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(OrdinaryUser::Give(home.path()));
        QVERIFY(Plant(fault, home.path()));
        TestMount bind(UserFolder(home.path()));
        if (OnReadOnlyMount(fault))
            QVERIFY(bind.BindReadOnly());
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
        if (fault == HeldByAnother)
            QVERIFY(HoldExclusively(holder, store));
        bool passed = false;
        const std::unique_ptr<QThread> child = StartRow(home.path(), &passed);
        if (WaitsForTheUser(outcome)) {
            WaitForMark(ToldMark(home.path()));
            // Put right: the owner given back, the other program done, the
            // folder made writable.
            if (fault == OthersWithoutPermission)
                OrdinaryUser::Give(store);
            if (fault == OthersLog)
                OrdinaryUser::Give(store + QStringLiteral("-wal"));
            if (Unwritable(fault))
                OrdinaryUser::Give(UserFolder(home.path()));
            if (OnReadOnlyMount(fault))
                bind.MakeWritable();
            holder.close();
        }
        child->wait();
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
        QVERIFY(passed);
        const QStringList asides = Asides(home.path());
        if (Moves(Outcome(outcome))) {
            const QString journal = QStringLiteral("download.db") + Journal(fault);
            const QStringList moved = Entries(home.path(), journal + QStringLiteral(".*"));
            QCOMPARE(moved.size(), 1);
            QVERIFY(moved.first().startsWith(journal + QStringLiteral(".damaged-")));
            const QString aside = UserFolder(home.path()) + '/' + moved.first();
            if (outcome == LinkMoved) {
                // The link itself went; what it points to was never written.
                QCOMPARE(QFileInfo(aside).symLinkTarget(), target);
                if (fault == LinkInLogsPlace) {
                    QVERIFY(!QFileInfo::exists(target));
                } else {
                    QFile outside(target);
                    QVERIFY(outside.open(QIODevice::ReadOnly));
                    QVERIFY(outside.readAll() == kOutsideBytes);
                }
            } else {
                QVERIFY(QFileInfo(aside + "/inside").isDir());
            }
        }
        if (outcome != SetAside && outcome != DamagedUntilWritable) {
            QVERIFY2(asides.isEmpty(), qPrintable(asides.join(' ')));
            QCOMPARE(OwnerGroupOther(store), kOwnerOnly);
            return;
        }
        QCOMPARE(asides.size(), 1);
        const QString aside = UserFolder(home.path()) + QLatin1Char('/') + asides.first();
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll() == before);
        // A journal of the old file goes with it, whoever's it is.
        QCOMPARE(QFileInfo(aside + QStringLiteral("-journal")).size(),
                 qint64(fault == ForeignHeaderWithOthersJournal ? 7 : 0));
    }

    // The child's side, as the ordinary user: the program's start on that store.
    void RunStart(Fault fault, Outcome outcome)
    {
        const QString home = ChildHome();
        if (QTest::currentTestFailed())
            return;
        LogCapture log;
        RecordingWindow window;
        DataCenter *center = DataCenter::GetInstance();
        center->SetLoginInfo({}, kUserId, 0);
        QCOMPARE(SettingManager::GetInstance()->GetUserPath(), UserFolder(home));
        std::atomic<int> cycles{0};
        CSaveDBThread::SetCycleHookForTest([&cycles] { ++cycles; });
        CSaveDBThread::SetCycleMsForTest(100);
        RegisterTransferThreads();
        QVERIFY(ThreadManager::GetInstance()->StartThread(THREAD_TYPE_SAVEDB, "savedb"));
        FileTransferUI page(nullptr, TRANSFER_DOWNLOAD);
        // Wide enough for the toast to show a store's whole path: it elides past the page.
        page.resize(1600, 600);
        page.show();
        page.Reset(true, true);
        TaskDirector *director = TaskDirector::GetInstance();
        const QString dest = home + QStringLiteral("/down/");
        if (WaitsForTheUser(outcome)) {
            const QString told = RefusalText(fault, home);
            QTRY_VERIFY_WITH_TIMEOUT(center->IsTransferUnreadable(false), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(page.GetPrompt()->GetTextLabel()->text(), told, kWait);
            QVERIFY(!director->NewTransfer(0, dest, File("early"), "folder-1", false, QString()));
            QTRY_COMPARE_WITH_TIMEOUT(window.notices, QStringList{told}, kWait);
            // Told again where the user looks when the page is opened.
            page.hide();
            page.show();
            QCOMPARE(ToastText(page), told);
            QVERIFY(page.IsLoadTimerActive());
            QVERIFY(QFile::exists(Store(home)));
            // Later cycles that find it as it was say nothing more, and a
            // damaged store is not read again while nothing changed.
            std::optional<OpenWatch> opens;
            if (outcome == DamagedUntilWritable || outcome == FolderMovedOnceWritable) {
                opens.emplace(Store(home));
                QVERIFY(opens->IsWatching());
            }
            const QString notLoaded = QStringLiteral("transfer store 0 not loaded");
            QTRY_COMPARE_WITH_TIMEOUT(log.Matching(notLoaded).size(), 1, kWait);
            // Counted from the end of a cycle: the upload store's first load,
            // which follows this one's in the cycle, has said what it says.
            const int first = cycles;
            QTRY_VERIFY_WITH_TIMEOUT(cycles > first, kWait);
            const int from = cycles;
            const int seen = log.Lines().size();
            QTRY_VERIFY_WITH_TIMEOUT(cycles >= from + 3, kWait);
            QCOMPARE(log.Matching(notLoaded).size(), 1);
            const QRegularExpression ofTheStore(
                QStringLiteral("download\\.db|ailed|not loaded|CTransferData::Load"));
            const QStringList said = log.Lines().mid(seen).filter(ofTheStore);
            QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
            if (opens)
                QCOMPARE(opens->Opens(), 0);
            QFile mark(ToldMark(home));
            QVERIFY(mark.open(QIODevice::WriteOnly));
        }
        QTRY_VERIFY_WITH_TIMEOUT(center->IsTransferLoaded(false), kWait);
        QVERIFY(!center->IsTransferUnreadable(false));
        // The page's timer ends with the load, and the page tells what it has to tell.
        QTRY_VERIFY_WITH_TIMEOUT(!page.IsLoadTimerActive(), kWait);
        // Why it did not load goes with the load.
        if (WaitsForTheUser(outcome))
            QVERIFY(page.GetPrompt()->GetTextLabel()->text() != RefusalText(fault, home));
        // Journal files are put right where they are, never made.
        QCOMPARE(Entries(home, QStringLiteral("download.db-journal")), QStringList());
        const QStringList asides = Asides(home);
        if (outcome == SetAside || outcome == DamagedUntilWritable) {
            QCOMPARE(asides.size(), 1);
            QCOMPARE(
                ToastText(page),
                QStringLiteral("下载列表文件已损坏，已另存为%1，列表已重建").arg(asides.first()));
            QCOMPARE(center->GetTaskCount(false), 0);
        } else {
            QVERIFY(asides.isEmpty());
            QCOMPARE(center->GetTaskCount(false), LeavesLogOfCrash(fault) ? 2 : 1);
            QCOMPARE(center->GetPendingElementCount(false, "t1"), 60);
            // Queued stopped, as every stored task at a start.
            QTRY_COMPARE_WITH_TIMEOUT(
                TransferEngineFixture::Queue(0)->GetTaskState("t1"), 2, kWait);
        }
        if (Moves(outcome)) {
            const QString journal = QStringLiteral("download.db") + Journal(fault);
            const QStringList moved = Entries(home, journal + QStringLiteral(".*"));
            QCOMPARE(moved.size(), 1);
            QCOMPARE(ToastText(page),
                     QStringLiteral("下载列表文件旁的%1%2妨碍读取，已改名为%3")
                         .arg(outcome == LinkMoved ? QStringLiteral("符号链接")
                                                   : QStringLiteral("文件夹"),
                              journal,
                              moved.first()));
        }
        if (fault == OwnJournalsWithoutPermission) {
            QCOMPARE(Entries(home, QStringLiteral("download.db*")),
                     (QStringList{"download.db", "download.db-shm", "download.db-wal"}));
            QCOMPARE(OwnerGroupOther(Store(home) + "-wal"), kOwnerOnly);
            QCOMPARE(OwnerGroupOther(Store(home) + "-shm"), kOwnerOnly);
        }
        if (!ToastText(page).isEmpty()) {
            // Told once: not again when the page is opened again.
            page.GetToast()->hide();
            page.hide();
            page.show();
            QCOMPARE(ToastText(page), QString());
        }
        window.notices.clear();
        QVERIFY(director->NewTransfer(0, dest, File("later"), "folder-1", false, QString()));
        QCOMPARE(window.notices, QStringList());
        QCOMPARE(StoreFixture::Rows(Store(home), "select name from file where fileid = 'later'"),
                 QList<QStringList>{QStringList{"later.txt"}});
        StopThreads({{THREAD_TYPE_SAVEDB, QStringLiteral("savedb")}});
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
        QTest::newRow("own log and index at mode 000")
            << int(OwnJournalsWithoutPermission) << int(Loaded);
        QTest::newRow("a folder in the log's place") << int(FolderInLogsPlace) << int(FolderMoved);
        QTest::newRow("another user's log") << int(OthersLog) << int(KeptUntilReadable);
        QTest::newRow("foreign header in a folder the user cannot write")
            << int(ForeignHeaderInUnwritableFolder) << int(DamagedUntilWritable);
        QTest::newRow("a folder in the log's place in a folder the user cannot write")
            << int(FolderInLogsPlaceInUnwritableFolder) << int(FolderMovedOnceWritable);
        QTest::newRow("foreign header with another user's journal")
            << int(ForeignHeaderWithOthersJournal) << int(SetAside);
        QTest::newRow("a folder in the index's place")
            << int(FolderInIndexPlace) << int(FolderMoved);
        QTest::newRow("a link in the log's place") << int(LinkInLogsPlace) << int(LinkMoved);
        QTest::newRow("a link in the index's place") << int(LinkInIndexPlace) << int(LinkMoved);
        QTest::newRow("a sound store in a folder the user cannot write")
            << int(SoundStoreInUnwritableFolder) << int(ReadOnlyUntilWritable);
        QTest::newRow("the data folder on a read-only mount")
            << int(ReadOnlyMount) << int(ReadOnlyUntilWritable);
        // The journals are there to be written: SQLite needs nothing new in the folder.
        QTest::newRow("a sound store with a killed client's journals in a folder the user cannot "
                      "write")
            << int(SoundStoreInUnwritableFolderWithJournals) << int(Loaded);
        QTest::newRow("the data folder with a killed client's journals on a read-only mount")
            << int(ReadOnlyMountWithJournals) << int(ReadOnlyUntilWritable);
    }

    void storeAtStart()
    {
        QFETCH(int, fault);
        QFETCH(int, outcome);
        if (OrdinaryUser::IsChild()) {
            RunStart(Fault(fault), Outcome(outcome));
            return;
        }
        if (!OrdinaryUser::Available())
            QSKIP("Only root can run the row as an ordinary user.");
        if (OnReadOnlyMount(Fault(fault))) {
            const QString refused = TestMount::Refused(TestMount::ReadOnlyBind);
            if (!refused.isEmpty())
                QSKIP(qPrintable(refused));
        }
        RunAsOrdinaryUser(Fault(fault), Outcome(outcome));
    }
};

VYN_TEST_MAIN(TestStoreLoad)
#include "tst_storeload.moc"
