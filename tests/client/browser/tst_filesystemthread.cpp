/*
 * Runs the folder-listing thread against a fake web service and checks what it asks for, in which
 * order, how long it pauses and which network error state it leaves. The tests steer it through
 * the shared DataCenter: they store a file list request there, start the thread and poll until the
 * wanted page is loaded. Faults and requests are set up before the start, so that the first pass
 * already meets them. A pause hook running on the thread under test fills a list that the test
 * thread reads, hence the mutex. After a test the thread is stopped and joined before the shared
 * state is reset for the next one.
 */
#include "client/browser/CFileSystemThread.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "common/ServiceHosts.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QMutex>

namespace {
const QByteArray kFiles = "/pc/ufile/files";

// One pause as the hook saw it: the length the thread asked for, not the shortened one it got, and
// the network error state at that moment.
struct PauseRecord
{
    int ms = 0;
    int netError = 0;
};

DataCenter *Center()
{
    return DataCenter::GetInstance();
}

// Reads the request back from DataCenter, since the thread may change it: a new search gets its
// page set to 0.
FileListRequest CurrentRequest()
{
    FileListRequest request;
    Center()->GetFileListRequest(&request);
    return request;
}
} // namespace

class TestFileSystemThread : public QObject
{
    Q_OBJECT

private:
    // One service for all tests of the class. Between tests its request log and faults are
    // cleared, but nothing removes the folders, so tests look for the ids of folders they have
    // added themselves.
    FakeApi m_api;
    // Null unless a test has made a thread; cleanup() stops and deletes it.
    CFileSystemThread *m_thread = nullptr;
    // Mutable so that the const Pauses() can lock it.
    mutable QMutex m_pausesMutex;
    QList<PauseRecord> m_pauses;

    // Returns a copy taken under the lock, so a caller can loop over it while the thread goes on
    // appending.
    QList<PauseRecord> Pauses() const
    {
        QMutexLocker lock(&m_pausesMutex);
        return m_pauses;
    }

    int PauseCount() const { return Pauses().size(); }

    // The thread's pauses are recorded with the error state they found and
    // shortened to a breath, so that a test runs at the thread's own pace.
    void Start()
    {
        m_thread = new CFileSystemThread;
        // The hook is set before start(), so the first pause is recorded too and the thread cannot
        // read the hook while it is being set.
        m_thread->SetPauseForTest([this](int ms) {
            {
                // The inner block releases the lock before the sleep, so a test polling the pauses
                // is not held up by it.
                QMutexLocker lock(&m_pausesMutex);
                m_pauses.append({ms, Center()->GetNetError()});
            }
            // Ten pauses of 500 ms and two of 5000 ms would take 15 seconds; here they take about
            // 24 ms.
            QThread::msleep(2);
        });
        m_thread->start();
    }

    QStringList Paths()
    {
        QStringList paths;
        for (const FakeRequest &request : m_api.Service().Requests())
            paths.append(QString::fromLatin1(request.path));
        return paths;
    }

    // The paths asked for, folder listings left out.
    QStringList ListsAsked()
    {
        // What is left are the requests for the special lists, in the order they were made.
        QStringList paths = Paths();
        paths.removeAll(QString::fromLatin1(kFiles));
        return paths;
    }

    // The folder ids in the order of the requests. Repeats are kept, so count() on the result
    // tells how often a folder was listed.
    QStringList ListedFolders()
    {
        QStringList cids;
        for (const FakeRequest &request : m_api.RequestsTo("GET", kFiles))
            cids.append(request.params.value(QStringLiteral("cid")));
        return cids;
    }

    // The open time goes into the "opt" field, where 0 stands for a folder never opened. The
    // folder gets one file of its own, which tests counting children have to include.
    qint64 AddFolder(const QString &name, qint64 parent, int openTime)
    {
        const qint64 id = m_api.AddFolder(name, parent, {{QStringLiteral("opt"), openTime}});
        m_api.AddFile(name + QStringLiteral(".txt"), "x", id);
        return id;
    }

    void Request(qint64 folder)
    {
        Center()->SetFileListRequest(QString::number(folder), 0, QString(), QString(), 0, 1);
    }

    // Checks the half-open range from..to-1, so (0, 10) and (10, 12) meet without overlap. A
    // failure names the index of the pause. QVERIFY returns from this helper alone: the test is
    // marked as failed, but its caller runs on.
    void ComparePauses(int from, int to, int ms, int netError)
    {
        const QList<PauseRecord> pauses = Pauses();
        QVERIFY(pauses.size() >= to);
        for (int i = from; i < to; ++i) {
            QVERIFY2(pauses.at(i).ms == ms, qPrintable(QString::number(i)));
            QVERIFY2(pauses.at(i).netError == netError, qPrintable(QString::number(i)));
        }
    }

private slots:
    // If this fails, Qt Test skips the test functions, which could do nothing without the service.
    void initTestCase() { QVERIFY(m_api.IsRunning()); }

    // DataCenter outlives a test, so what the last one left there is reset. No thread is running
    // at this point. The default request is the first page of the root, "0".
    void init()
    {
        Center()->ClearDirNodes();
        Center()->SetNetError(0);
        Center()->SetLogoutInfo(false, QString());
        Center()->SetFileListRequest(QStringLiteral("0"), 0, QString(), QString(), 0, 1);
        m_api.Service().ClearRequests();
        QMutexLocker lock(&m_pausesMutex);
        m_pauses.clear();
    }

    void cleanup()
    {
        if (m_thread) {
            m_thread->Quit();
            // Destroying a running QThread aborts the program, so the delete comes only after the
            // thread has ended.
            QVERIFY(m_thread->wait(60000));
            delete m_thread;
            m_thread = nullptr;
        }
        m_api.Service().ClearFaults();
        Center()->SetLogoutInfo(false, QString());
    }

    // Twelve listings fail and the thirteenth succeeds. The first ten pauses are 500 ms with the
    // error state still 0; the eleventh and twelfth are 5000 ms and find -1. That makes 13
    // requests for the folder.
    void failuresRaiseTheErrorStateThenRecover()
    {
        const qint64 folder = AddFolder(QStringLiteral("failing"), 0, 0);
        Request(folder);
        m_api.Service().SetFault(
            "GET", ServiceHosts::kApi, kFiles, FakeFault::WithStatus(500).Times(12));
        Start();
        QTRY_VERIFY_WITH_TIMEOUT(Center()->IsDirPageLoaded(QString::number(folder), 0), 30000);
        // Polled, because the error state need not be cleared at the very moment the page becomes
        // visible in DataCenter.
        QTRY_COMPARE(Center()->GetNetError(), 0);
        ComparePauses(0, 10, 500, 0);
        ComparePauses(10, 12, 5000, -1);
        QCOMPARE(ListedFolders().count(QString::number(folder)), 13);
    }

    void refusedAndNoJsonArePaced_data()
    {
        QTest::addColumn<QString>("cid");
        QTest::addColumn<bool>("noJson");
        QTest::addColumn<int>("initialError");
        QTest::addColumn<int>("laterError");
        // A refusal is an answer of a working network: it clears the error state.
        QTest::newRow("refused") << "999999" << false << -1 << 0;
        // Here the state starts at 0 and turns to -1 after ten bad answers, as with failed
        // requests. Both rows slow down to 5000 ms all the same.
        QTest::newRow("no JSON") << "0" << true << 0 << -1;
    }

    void refusedAndNoJsonArePaced()
    {
        QFETCH(QString, cid);
        QFETCH(bool, noJson);
        QFETCH(int, initialError);
        QFETCH(int, laterError);
        if (noJson)
            m_api.Service().SetFault("GET", ServiceHosts::kApi, kFiles, FakeFault::NotJsonBody());
        Center()->SetNetError(initialError);
        Center()->SetFileListRequest(cid, 0, QString(), QString(), 0, 1);
        Start();
        QTRY_VERIFY_WITH_TIMEOUT(PauseCount() >= 12, 30000);
        // The refused row starts with -1, so finding 0 in the very first pause shows that a single
        // refusal has cleared it.
        ComparePauses(0, 10, 500, 0);
        ComparePauses(10, 12, 5000, laterError);
        QVERIFY(!Center()->IsDirNodeExist(cid));
        QVERIFY(m_api.RequestsTo("GET", kFiles).size() >= 12);
    }

    void searchRestartsAtTheFirstPage()
    {
        for (int i = 0; i < 150; ++i)
            m_api.AddFile(QStringLiteral("apple %1").arg(i), "a");
        for (int i = 0; i < 30; ++i)
            m_api.AddFile(QStringLiteral("berry %1").arg(i), "b");
        // Both searches are kept under this one id, so the second has to replace the results of
        // the first.
        const QString search = QLatin1String(SearchFolderId);
        Center()->SetFileListRequest(search, 0, QString(), QStringLiteral("apple"), 0, 1);
        Start();
        QTRY_VERIFY_WITH_TIMEOUT(Center()->IsDirPageLoaded(search, 0), 30000);

        // A new key together with page 1, as if the user had scrolled in the old results. The test
        // never sets page 0 itself; the thread has to write it back.
        Center()->SetFileListRequest(search, 1, QString(), QStringLiteral("berry"), 0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(CurrentRequest().page, 0, 30000);
        QCOMPARE(CurrentRequest().key, QStringLiteral("berry"));
        QTRY_VERIFY_WITH_TIMEOUT(Center()->IsDirPageLoaded(search, 0), 30000);
        CDirNode results;
        QCOMPARE(Center()->GetDirNode(search, &results), 1);
        QCOMPARE(results.GetSearchKey(), QStringLiteral("berry"));
        // Thirty children and a total of 30 show that none of the 150 apples stayed in the node.
        QCOMPARE(results.GetChildren().size(), 30);
        QCOMPARE(results.GetTotalCount(), 30);
    }

    // Open times are E 400, B 300, C 200, A 100 and D 0. The three newest are fetched after the
    // parent, in the order E, B, C; A comes fourth and is left out, and D was never opened.
    void prefetchesRecentFoldersNewestFirst()
    {
        const qint64 parent = AddFolder(QStringLiteral("parent"), 0, 0);
        const qint64 a = AddFolder(QStringLiteral("A"), parent, 100);
        const qint64 b = AddFolder(QStringLiteral("B"), parent, 300);
        const qint64 c = AddFolder(QStringLiteral("C"), parent, 200);
        const qint64 never = AddFolder(QStringLiteral("D"), parent, 0);
        const qint64 e = AddFolder(QStringLiteral("E"), parent, 400);
        Request(parent);
        Start();
        // C is the last folder expected, so once it is there the earlier ones have been asked for.
        QTRY_VERIFY_WITH_TIMEOUT(Center()->IsDirNodeExist(QString::number(c)), 30000);
        // A few idle passes more: nothing else is fetched ahead.
        const int seen = PauseCount();
        QTRY_VERIFY_WITH_TIMEOUT(PauseCount() >= seen + 3, 30000);
        const QStringList expected{
            QString::number(parent), QString::number(e), QString::number(b), QString::number(c)};
        QCOMPARE(ListedFolders(), expected);
        QVERIFY(!Center()->IsDirNodeExist(QString::number(a)));
        QVERIFY(!Center()->IsDirNodeExist(QString::number(never)));
        // The queue drained one folder per pass, without an idle pause between.
        for (const PauseRecord &pause : Pauses())
            QCOMPARE(pause.ms, 200);
    }

    void specialListsLoadAtStartInOrder()
    {
        Start();
        // The recycle list comes last in the order, so its arrival ends the wait for all four.
        QTRY_VERIFY_WITH_TIMEOUT(Center()->IsDirPageLoaded(QLatin1String(RecycleFolderId), 0),
                                 30000);
        const QStringList expected{
            "/pc/share/slist", "/pc/history/receive_list", "/lixian/", "/pc/rb"};
        QCOMPARE(Paths().first(), QString::fromLatin1(kFiles));
        QCOMPARE(ListsAsked(), expected);
        for (const char *id : {ShareFolderId, ReceiveFolderId, LinkTaskFolderId})
            QVERIFY(Center()->IsDirPageLoaded(QLatin1String(id), 0));
        // Loaded lists are not asked for again, nor is the cached page.
        const int seen = PauseCount();
        QTRY_VERIFY_WITH_TIMEOUT(PauseCount() >= seen + 3, 30000);
        QCOMPARE(ListsAsked(), expected);
        QCOMPARE(ListedFolders().count(QStringLiteral("0")), 1);
    }

    // The id belongs to no folder or known list. The thread must not ask for a listing, must clear
    // the old error state and must go on with idle pauses of 200 ms instead of the 500 ms of a
    // failure.
    void unknownListLoadsNothing()
    {
        Center()->SetNetError(-1);
        Center()->SetFileListRequest(QStringLiteral("999_Vyn"), 0, QString(), QString(), 0, 1);
        Start();
        QTRY_VERIFY_WITH_TIMEOUT(PauseCount() >= 3, 30000);
        QCOMPARE(Center()->GetNetError(), 0);
        QVERIFY(m_api.RequestsTo("GET", kFiles).isEmpty());
        for (const PauseRecord &pause : Pauses())
            QCOMPARE(pause.ms, 200);
    }

    void replyOlderThanADropIsNotKept_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("the folder dropped") << false;
        QTest::newRow("every folder dropped") << true;
    }

    // A paste drops the folder while its listing is on the way: the listing
    // made before the paste must not stand for the folder afterwards.
    void replyOlderThanADropIsNotKept()
    {
        QFETCH(bool, all);
        const qint64 folder = AddFolder(QStringLiteral("target"), 0, 0);
        const QString cid = QString::number(folder);
        m_api.Service().SetFault(
            "GET", ServiceHosts::kApi, kFiles, FakeFault::HoldAfter(0).Times(1));
        // Counted relative to the present number, so holds from an earlier test do not matter.
        const int held = m_api.Service().HeldCount();
        Request(folder);
        Start();
        QTRY_COMPARE_WITH_TIMEOUT(m_api.Service().HeldCount(), held + 1, 30000);
        m_api.AddFile(QStringLiteral("pasted.txt"), "y", folder);
        if (all)
            Center()->ClearDirNodes();
        else
            Center()->RemoveDirNode(cid);
        // Released only after the drop, otherwise the old reply could be stored first and then
        // simply be removed.
        m_api.Service().ReleaseHolds();
        QTRY_VERIFY_WITH_TIMEOUT(Center()->IsDirPageLoaded(cid, 0), 30000);
        CDirNode listed;
        QCOMPARE(Center()->GetDirNode(cid, &listed), 1);
        // The folder's own file and the pasted one. The second listing is needed for this, as the
        // first was asked for before the paste.
        QCOMPARE(listed.GetChildren().size(), 2);
        QCOMPARE(ListedFolders().count(cid), 2);
    }

    void quitOrLogoutEndsTheLoop_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("quit") << "quit";
        QTest::newRow("logout") << "logout";
        QTest::newRow("quit before the start") << "early";
    }

    void quitOrLogoutEndsTheLoop()
    {
        QFETCH(QString, how);
        // A Quit() before start() must not be forgotten when the thread begins to run: it ends
        // without a single request.
        if (how == QStringLiteral("early")) {
            m_thread = new CFileSystemThread;
            m_thread->Quit();
            m_thread->start();
            QVERIFY(m_thread->wait(30000));
            QVERIFY(m_api.Service().Requests().isEmpty());
            return;
        }
        Start();
        // One recorded pause proves that the loop is running before it is told to end.
        QTRY_VERIFY_WITH_TIMEOUT(PauseCount() >= 1, 30000);
        if (how == QStringLiteral("quit"))
            m_thread->Quit();
        else
            Center()->SetLogoutInfo(true, QStringLiteral("kicked"));
        QVERIFY(m_thread->wait(30000));
    }
};

VYN_TEST_MAIN(TestFileSystemThread)
#include "tst_filesystemthread.moc"
