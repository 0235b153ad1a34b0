/*
 * Loads the demo drive through the client's own loaders and checks what arrives in the page nodes:
 * folders, pictures, media, deleted files and offline tasks. Load prepares a CDirNode and runs the
 * loader for its id, and IdOf then finds a child by name, so a test can start at the root and go
 * down by the ids it finds. One FakeApi serves the whole run, so what a test deletes or steps on
 * stays that way for the tests after it. QtTest runs the slots in the order they are declared,
 * which makes that order matter.
 */
#include "client/api/Requester.h"
#include "client/browser/CFileSystemThread.h"
#include "client/browser/FileOperator.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "testing/fakeservice/DemoDrive.h"
#include "testing/fakeservice/FakeOfflineTasks.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

namespace {
// The values go in by position and must follow the order of the struct's fields. The third is the
// folder a search is limited to and the fourth the text it looks for, as mediaOpensInItsPlayer
// fills them; a plain listing needs neither.
FileListRequest Request(const QString &cid, int page = 0, int filter = 0)
{
    return {cid, page, QStringLiteral("0"), QString(), filter, 1};
}

// Looks at the direct children only and takes the first match. An empty result means no such
// child, which the tests use both ways: to prove that a folder is there and that it is hidden.
QString IdOf(const CDirNode &page, const QString &name)
{
    for (const CNode *child : page.GetChildren()) {
        if (child->GetName() == name)
            return child->GetId();
    }
    return QString();
}
} // namespace

// The demo account's drive, as the client's loaders see it.
class TestDemoDrive : public QObject
{
    Q_OBJECT

private:
    FakeApi m_api;

    void StepDemoTasks()
    {
        m_api.Service().Edit([](FakeState &state) {
            FakeOfflineTasks::Step(state, FakeApi::kUserId);
            return 0;
        });
    }

    // The page gets its id and filter before the loader sees it. The loader is picked by the id,
    // so the same call serves ordinary folders and the special lists such as the recycle bin. It
    // is called directly, not on a thread, so the page can be read as soon as this returns; the
    // tests take 1 as success.
    int Load(const FileListRequest &request, CDirNode *page)
    {
        page->SetId(request.cid);
        page->SetFilterType(request.filterType);
        return CFileSystemThread::LoaderFor(request.cid)(request, page);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        // Filled once for all the tests, not before each of them.
        AddDemoDrive(m_api.Service(), FakeApi::kUserId);
    }

    void rootHoldsTheMediaFolders()
    {
        // Cleared first, so that the id compared at the end can only have come from loading the
        // root.
        DataCenter::GetInstance()->SetSpecialDirId(QString());
        CDirNode root;
        QCOMPARE(Load(Request("0"), &root), 1);
        for (const char *name : {"云下载", "照片", "视频", "音乐", "文档"})
            QVERIFY2(!IdOf(root, QString::fromUtf8(name)).isEmpty(), name);
        QString cloudDownload;
        DataCenter::GetInstance()->GetSpecialDirId(&cloudDownload);
        QCOMPARE(cloudDownload, IdOf(root, QStringLiteral("云下载")));
    }

    // The account has a security key: the service says so, and the key shows
    // the hidden items.
    void securityKeyShowsTheHiddenItems()
    {
        QString validType;
        // Starts at a value the service is not expected to give, so the 0 checked below must have
        // been written by the call.
        int show = -1;
        QCOMPARE(Requester::GetInstance()->GetUserSetting(&validType, &show), 1);
        // Joined into one string so that a failure prints both values at once.
        QCOMPARE(validType + QLatin1Char('|') + QString::number(show), QStringLiteral("1|0"));
        QString error;
        // The second argument is 0 to show the hidden items and 1 to hide them again. The test
        // ends with them hidden, so the tests that follow load the root without them.
        QCOMPARE(FileOperator::GetInstance()->SwitchHidden(QStringLiteral("123456"), 0, &error), 1);
        CDirNode root;
        QCOMPARE(Load(Request("0"), &root), 1);
        QVERIFY(!IdOf(root, QStringLiteral("私密")).isEmpty());
        QCOMPARE(FileOperator::GetInstance()->SwitchHidden(QString(), 1, &error), 1);
        // The node is used again, and without this the hidden folder found by the first load could
        // still be among its children.
        root.Clear();
        QCOMPARE(Load(Request("0"), &root), 1);
        QVERIFY(IdOf(root, QStringLiteral("私密")).isEmpty());
    }

    void picturesFillThreePages()
    {
        CDirNode root;
        QCOMPARE(Load(Request("0"), &root), 1);
        const QString pictures = IdOf(root, QStringLiteral("照片"));
        QList<int> sizes;
        // Pages count from 0. With 250 pictures at 100 to a page, indexes 0, 1 and 2 give 100, 100
        // and 50, while each page reports the full total of 250.
        for (int index = 0; index < 3; ++index) {
            CDirNode page;
            QCOMPARE(Load(Request(pictures, index), &page), 1);
            QCOMPARE(page.GetTotalCount(), 250);
            QCOMPARE(page.GetPageCount(), 3);
            sizes.append(page.GetChildren().size());
            for (const CNode *child : page.GetChildren())
                QVERIFY2(child->IsPicture(), qPrintable(child->GetName()));
        }
        QCOMPARE(sizes, (QList<int>{100, 100, 50}));
    }

    // The listings give music a length and video a definition too, so that
    // the client opens a track in VynMusic and a clip in VynPlayer from each.
    void mediaOpensInItsPlayer_data()
    {
        // An empty search means the folder is listed; otherwise the same folder is searched for
        // that text. Both ways must give the same kind and length.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("seconds");
        QTest::newRow("music folder") << "音乐" << QString() << false << 12;
        QTest::newRow("music found") << "音乐"
                                     << "晨光" << false << 12;
        QTest::newRow("video folder") << "视频" << QString() << true << 20;
        QTest::newRow("video found") << "视频"
                                     << "城市" << true << 20;
    }

    void mediaOpensInItsPlayer()
    {
        QFETCH(QString, folder);
        QFETCH(QString, search);
        QFETCH(bool, video);
        QFETCH(int, seconds);
        CDirNode root;
        QCOMPARE(Load(Request("0"), &root), 1);
        // Serves as the plain listing, and its cid also becomes the scope when the request is
        // replaced by a search.
        FileListRequest request = Request(IdOf(root, folder));
        if (!search.isEmpty())
            request = {SearchFolderId, 0, request.cid, search, 0, 1};
        CDirNode page;
        QCOMPARE(Load(request, &page), 1);
        // An empty page would pass the loop below without checking anything.
        QVERIFY(!page.GetChildren().isEmpty());
        for (const CNode *child : page.GetChildren()) {
            // Children are held as CNode, and a folder among them gives null here, which fails the
            // test before the file's getters are used.
            const auto *file = dynamic_cast<const CFileNode *>(child);
            QVERIFY2(file, qPrintable(child->GetName()));
            QCOMPARE(file->IsVideo(), video);
            QCOMPARE(file->IsAudio(), !video);
            QCOMPARE(file->GetPlayLong(), seconds);
        }
    }

    // A track's details and its row in the recycle bin give its length too.
    void trackKeepsItsLengthElsewhere()
    {
        CDirNode root;
        QCOMPARE(Load(Request("0"), &root), 1);
        CDirNode music;
        QCOMPARE(Load(Request(IdOf(root, QStringLiteral("音乐"))), &music), 1);
        const CNode *track = music.GetChildren().last();
        // Carries nothing but the id, so the length read from it has to come from the details
        // request.
        CFileNode details;
        details.SetId(track->GetId());
        QString error;
        QCOMPARE(Requester::GetInstance()->GetDetailInfor(&details, &error), 1);
        QString size;
        int folders = 0, count = 0, opened = 0, created = 0, playLong = 0;
        details.GetPropertyInfo(&size, &folders, &count, &opened, &created, &playLong);
        QCOMPARE(playLong, 12);

        // The track stays deleted for the rest of the run. The media test, which lists the same
        // folder, has already run by now.
        QVERIFY(FileOperator::GetInstance()->DeleteFiles(QStringList{track->GetId()}, &error));
        CDirNode bin;
        QCOMPARE(Load(Request(RecycleFolderId), &bin), 1);
        const QString name = track->GetName();
        // Found again by name, and there is no break, so the last row of that name counts.
        const CNode *deleted = nullptr;
        for (const CNode *child : bin.GetChildren()) {
            if (child->GetName() == name)
                deleted = child;
        }
        QVERIFY(deleted);
        QVERIFY(deleted->IsAudio());
        QCOMPARE(dynamic_cast<const CFileNode *>(deleted)->GetPlayLong(), 12);
    }

    void listsAreFilled_data()
    {
        QTest::addColumn<QString>("cid");
        QTest::addColumn<int>("filter");
        // A lower bound rather than an exact count, because earlier tests change the same drive;
        // the recycle bin, for one, has gained a track.
        QTest::addColumn<int>("least");
        QTest::newRow("starred") << QString(FilterFolderId) << StarredFilterType << 1;
        QTest::newRow("shares") << QString(ShareFolderId) << 0 << 1;
        QTest::newRow("recycle bin") << QString(RecycleFolderId) << 0 << 1;
        QTest::newRow("received") << QString(ReceiveFolderId) << 0 << 1;
        QTest::newRow("offline tasks") << QString(LinkTaskFolderId) << 0 << 2;
    }

    // Every row look of the offline-task list, and a task that steps on to
    // deliver its files into the download folder.
    void offlineTasksInEveryState()
    {
        CDirNode page;
        QCOMPARE(Load(Request(LinkTaskFolderId), &page), 1);
        QSet<QString> states;
        QString running;
        for (const CNode *task : page.GetChildren()) {
            QString url;
            int rate = 0, percent = 0, move = 0, status = 0, err = 0;
            bool appeal = false;
            task->GetLinkTaskInfo(&url, &rate, &percent, &move, &status, &err, &appeal);
            // Makes one key of status, error and appeal, so a task with status -1, error 10016 and
            // an appeal becomes "-1/10016/1". A set is enough, since the test asks only that each
            // state occurs.
            states.insert(QStringLiteral("%1/%2/%3").arg(status).arg(err).arg(appeal));
            // The name is kept because the finished task delivers into a folder of the same name.
            if (status == 1)
                running = task->GetName();
        }
        for (const char *state : {"0/0/0",
                                  "1/0/0",
                                  "2/0/0",
                                  "-1/10016/1",
                                  "-1/10017/0",
                                  "-1/10013/0",
                                  "-1/10001/0",
                                  "-996/0/1"})
            QVERIFY2(states.contains(QLatin1String(state)), state);
        // Two steps bring the running task to its end; its folder is looked for only after that.
        for (int step = 0; step < 2; ++step)
            StepDemoTasks();
        // Loaded after the steps, so the pages below show the drive with the delivered files.
        CDirNode root;
        QCOMPARE(Load(Request("0"), &root), 1);
        CDirNode downloads;
        QCOMPARE(Load(Request(IdOf(root, QStringLiteral("云下载"))), &downloads), 1);
        const QString folder = IdOf(downloads, running);
        QVERIFY(!folder.isEmpty());
        CDirNode delivered;
        QCOMPARE(Load(Request(folder), &delivered), 1);
        QVERIFY(!IdOf(delivered, QStringLiteral("第一讲.mp4")).isEmpty());
        QVERIFY(!IdOf(delivered, QStringLiteral("讲义")).isEmpty());
    }

    void listsAreFilled()
    {
        QFETCH(QString, cid);
        QFETCH(int, filter);
        QFETCH(int, least);
        CDirNode page;
        QCOMPARE(Load(Request(cid, 0, filter), &page), 1);
        QVERIFY2(page.GetChildren().size() >= least, qPrintable(cid));
    }
};

VYN_TEST_MAIN(TestDemoDrive)
#include "tst_demodrive.moc"
