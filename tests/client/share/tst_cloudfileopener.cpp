// Opening a drive file by its kind, through the opener start-up installs,
// against the fake service (the preview check) and vyn-fakecompanion
// processes standing in for the viewers on real local sockets.
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/UserInfo.h"
#include "client/share/CloudFileOpener.h"
#include "client/share/KeptCopyCheck.h"
#include "client/shell/MainWindow.h"
#include "client/shell/StartupSequence.h"
#include "client/transfer/PickedNames.h"
#include "client/widgets/DesktopLinks.h"
#include "common/AppIds.h"
#include "common/CompanionRecords.h"
#include "common/LockFiles.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CTipWindow.h"
#include "resources/VynResources.h"
#include "testing/fakecompanion/CompanionWindowSetup.h"
#include "testing/fakecompanion/FakeCompanionFiles.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"
#include "testing/support/WidgetFixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <memory>

using FakeCompanionFiles::Received;

namespace {
// An upper limit for the polling checks, which go on as soon as their condition holds. It leaves
// time for a separate viewer process to start or end.
constexpr int kWaitMs = 15000;
constexpr qint64 kMiB = 1024 * 1024;
// init() resets these viewers, cleanup() ends them and AnyViewerRunning() looks for them. A viewer
// left out could run on into the next test unnoticed.
const QList<CompanionProgram> kViewers = {CompanionProgram::Player,
                                          CompanionProgram::Music,
                                          CompanionProgram::Photo,
                                          CompanionProgram::DocViewer};

// Filters by file id because cleanup() removes no tasks, so those of earlier tests and rows may
// still be in the data centre. Counts are therefore meaningful per file, not for the whole list.
QList<TransferFileInfo> DownloadsOf(const QString &fileId)
{
    QList<TransferFileInfo> all;
    DataCenter::GetInstance()->GetAllTasks(false, &all);
    QList<TransferFileInfo> matching;
    for (const TransferFileInfo &task : all) {
        if (task.fileid == fileId)
            matching.append(task);
    }
    return matching;
}

// Reads the current user first and changes the two VIP fields, so the rest of the signed-in user's
// data is written back as it was.
void SetVip(bool vip)
{
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    user.vipMark = vip ? 1 : 0;
    user.vipExpire = vip ? 4102444800 : 0;
    DataCenter::GetInstance()->SetUserInfo(user, false, true);
}

// Lives at namespace scope because the callback that raises it is a plain function without access
// to the test object. init() sets it back to zero.
int s_vipTips = 0;

// Takes the place of the upgrade dialog and ignores its arguments. Nothing is shown, so a test can
// count the offers without closing a window.
void CountVipTip(QWidget *, QString, QString, bool, QString)
{
    ++s_vipTips;
}

bool AnyViewerRunning()
{
    for (CompanionProgram program : kViewers) {
        const CompanionInfo &info = CompanionInfoOf(program);
        if (Requester::GetInstance()->IsAppRunning(QLatin1String(info.name),
                                                   QLatin1String(info.appId)))
            return true;
    }
    return false;
}
} // namespace

// What pdfOpenedThreeTimes() puts into the download folder beforehand. The values travel through
// an int column, so the enum needs no metatype declaration.
enum PdfThere { NothingThere, CopyThere, OtherFileThere, SameSizeThere, NumberedThere };

namespace {
// MakeUniqueName's tries and the name itself: every numbered name taken.
constexpr int kAllNumbered = 51;
} // namespace

// The service, window and download folder are set up once and shared by all tests here. VIP state,
// tip count and viewers start afresh for each row, but files and tasks stay, which is why the PDF
// tests number their file names.
class TestCloudFileOpener : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // cleanupTestCase() destroys the window before it resets the transfer queues. Being declared
    // after m_api, the window would also go first if the members were destroyed in the usual
    // reverse order.
    std::unique_ptr<MainWindow> m_window;
    // Deleted with its contents when the test object goes. Files written by one row are still
    // there for the next.
    QTemporaryDir m_downloads;

    // The outputs of one OpenNode() call. The code starts at -1, so a check for 0 passes only if
    // the call really wrote 0.
    struct Opened
    {
        bool result = false;
        QString message;
        int code = -1;
        QString appealA;
        QString appealB;
    };

    // Takes the node by pointer because opening may change it: an entry of the received shares
    // comes back with its real file id. Callers that open the same entry again pass a fresh copy.
    Opened Open(CFileNode *node, const QString &folderId, bool downloadOther)
    {
        Opened opened;
        bool refresh = true;
        opened.result = Requester::GetInstance()->OpenNode(m_window.get(),
                                                           node,
                                                           folderId,
                                                           &opened.message,
                                                           &opened.code,
                                                           &opened.appealA,
                                                           &opened.appealB,
                                                           &refresh,
                                                           downloadOther);
        // The flag goes in as true, and the opener is expected to clear it. If it is still set,
        // the code becomes -2, which fails the tests that compare the code.
        if (refresh)
            opened.code = -2;
        return opened;
    }

    // A file of the fake drive, listed in a cached folder as the views list it.
    CFileNode Listed(const QString &name,
                     int type,
                     const QString &ext,
                     const QString &kind,
                     qint64 size,
                     const QString &folderId,
                     const QVariantMap &fields = {})
    {
        // The stored content is a single byte, while the size the opener sees is the one set on
        // the node below. This lets the 200 MiB limit be tested without making such a file.
        const qint64 entry = m_api->AddFile(name, "x", 0, fields);
        CFileNode node;
        node.SetType(type);
        node.SetId(QString::number(entry));
        node.SetName(name);
        node.SetFileExt(ext);
        node.SetPickCode(m_api->PickCode(entry));
        node.SetParentId(QStringLiteral("0"));
        // A made-up value that matches no real content. Tests that need a kept copy to be
        // recognised replace it with the true SHA-1 of their bytes.
        node.SetSha1(QStringLiteral("SHA%1").arg(entry));
        node.SetSize(size);
        node.SetVideo(kind == QLatin1String("video"));
        node.SetAudio(kind == QLatin1String("music"));
        node.SetPicture(kind == QLatin1String("picture"));
        // Entries of the received shares carry a record id as their own id and keep the file's id
        // separately. For entry 12 the id becomes "record-12" and the real file id stays "12".
        if (folderId == QLatin1String(ReceiveFolderId)) {
            node.SetRealFileId(node.GetId());
            node.SetId(QStringLiteral("record-%1").arg(entry));
        }
        CDirNode folder;
        folder.SetId(folderId);
        folder.SetPage(0);
        folder.AddChild(&node);
        // Several rows list their file in the same folder, so the earlier listing is removed
        // before the new one with its single child goes in.
        DataCenter::GetInstance()->RemoveDirNode(folderId);
        DataCenter::GetInstance()->SetDirNode(folder);
        return node;
    }

private slots:
    // The window is made last, once the resources, hooks, service, stores and settings are in
    // place. The two QVERIFY calls stop the setup early if the folder or the fake service is not
    // usable.
    void initTestCase()
    {
        QVERIFY(m_downloads.isValid());
        WidgetFixture::UseFixedFont();
        InitVynResources();
        DataCenter::GetInstance()->InitPixmaps();
        InstallLayerHooks();
        // Set after InstallLayerHooks(), so that a dialog installed there cannot replace the
        // counter.
        Requester::SetUpgradeVipDialog(&CountVipTip);
        CTipWindow::SetTiming({0, 600000, 600000, 0, 0});
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        PrepareCompanionWindow();
        // Tasks are stored and queued; their transfers only hold their place.
        TransferEngineFixture::LoadStores();
        SettingManager *settings = SettingManager::GetInstance();
        // With the last-used path and the confirmation turned off, downloads go straight to the
        // temporary folder. The tests rely on this when they compare task paths.
        settings->SetDownloadPath(m_downloads.path());
        settings->SetUseLastDownloadPath(false);
        settings->SetConfirmBeforeDownload(false);
        m_window = std::make_unique<MainWindow>();
    }

    // VIP is on by default because a video would otherwise bring the upgrade offer instead of the
    // player. Resetting the viewers lets a test expect its first record at index 0.
    void init()
    {
        SetVip(true);
        s_vipTips = 0;
        for (CompanionProgram program : kViewers)
            FakeCompanionFiles::Reset(program);
    }

    // Quitting takes time, so this waits until no viewer is running. Otherwise the next row could
    // send its file to an old process, or find a viewer where it expects none.
    void cleanup()
    {
        for (CompanionProgram program : kViewers)
            FakeCompanionFiles::Quit(program);
        QTRY_VERIFY_WITH_TIMEOUT(!AnyViewerRunning(), kWaitMs);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        TransferEngineFixture::ResetQueues();
    }

    // Which viewer gets the file, the size limits at their edges, and what
    // is downloaded. companion: the viewer that starts, or "-".
    void opensByKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size");
        // Whether a file without a viewer is downloaded instead. Turning it off does not make the
        // open fail: those rows still expect true and an empty message.
        QTest::addColumn<bool>("downloadOther");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("companion");
        QTest::addColumn<QString>("download"); // "-", "plain" or "preview"
        // Viewers are stored as int so that -1 can mean that none starts. The test casts the other
        // values back to CompanionProgram.
        const int none = -1;
        const int player = int(CompanionProgram::Player);
        const int music = int(CompanionProgram::Music);
        const int photo = int(CompanionProgram::Photo);
        const int doc = int(CompanionProgram::DocViewer);
        QTest::newRow("video") << "clip.mp4" << 1 << "mp4"
                               << "video" << 1000LL << true << true << "" << player << "-";
        QTest::newRow("music") << "song.mp3" << 1 << "mp3"
                               << "music" << 1000LL << true << true << "" << music << "-";
        // The limit itself is allowed: 20 * 1048576 = 20971520 bytes opens, and the next row's
        // 20971521 is refused with a message.
        QTest::newRow("document of 20 MiB") << "plan.docx" << 1 << "docx"
                                            << "" << 20 * kMiB << true << true << "" << doc << "-";
        QTest::newRow("document a byte over 20 MiB")
            << "plan.docx" << 1 << "docx"
            << "" << 20 * kMiB + 1 << true << false << "预览文件不能超过20M" << none << "-";
        // PDFs have their own limit of 200 * 1048576 = 209715200 bytes, ten times that of other
        // documents. They are also downloaded for the viewer, hence "preview".
        QTest::newRow("pdf of 200 MiB")
            << "report.pdf" << 1 << "pdf"
            << "" << 200 * kMiB << true << true << "" << doc << "preview";
        QTest::newRow("pdf a byte over 200 MiB")
            << "report.pdf" << 1 << "pdf"
            << "" << 200 * kMiB + 1 << true << false << "预览文件不能超过200M" << none << "-";
        // The extension must be matched without regard to case. The viewer is then told the name
        // report.pdf, while the path on disk keeps REPORT.PDF.
        QTest::newRow("pdf named in capitals")
            << "REPORT.PDF" << 1 << "PDF"
            << "" << 1000LL << true << true << "" << doc << "preview";
        QTest::newRow("picture") << "cat.jpg" << 1 << "jpg"
                                 << "picture" << 1000LL << true << true << "" << photo << "-";
        // Type 0 makes this a folder, so the ending of its name must not choose a viewer. It is
        // downloaded like a file of unknown kind.
        QTest::newRow("folder named x.torrent")
            << "x.torrent" << 0 << ""
            << "" << 0LL << true << true << "" << none << "plain";
        QTest::newRow("folder named x.torrent, no download")
            << "x.torrent" << 0 << ""
            << "" << 0LL << false << true << "" << none << "-";
        QTest::newRow("unknown kind") << "notes.xyz" << 1 << "xyz"
                                      << "" << 1000LL << true << true << "" << none << "plain";
        QTest::newRow("unknown kind, no download")
            << "notes.xyz" << 1 << "xyz"
            << "" << 1000LL << false << true << "" << none << "-";
    }
    void opensByKind()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QString, ext);
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(bool, downloadOther);
        QFETCH(bool, result);
        QFETCH(QString, message);
        QFETCH(int, companion);
        QFETCH(QString, download);
        const QString folderId = QStringLiteral("3000");
        CFileNode node = Listed(name, type, ext, kind, size, folderId);
        // Read before the open, since the opener may change the node's id.
        const QString id = node.GetId();
        const Opened opened = Open(&node, folderId, downloadOther);
        QCOMPARE(opened.result, result);
        QCOMPARE(opened.message, message);
        // Holds for the rows over the size limit too: they are refused with a text but no error
        // code. A refresh flag left set would show here as -2.
        QCOMPARE(opened.code, 0);
        QCOMPARE(s_vipTips, 0);

        const QList<TransferFileInfo> tasks = DownloadsOf(id);
        if (download == QLatin1String("-")) {
            QVERIFY(tasks.isEmpty());
        } else {
            QCOMPARE(tasks.size(), 1);
            QCOMPARE(tasks[0].path, m_downloads.path() + QLatin1Char('/'));
            QCOMPARE(tasks[0].name, name);
            // Compares two booleans, so it checks both ways: a preview task's id must end in "pdf"
            // and a plain task's id must not.
            QCOMPARE(tasks[0].taskid.endsWith(QLatin1String("pdf")),
                     download == QLatin1String("preview"));
        }

        if (companion < 0) {
            // There is no event to wait for when a viewer must not start, so the test leaves a
            // short time for one to appear before it looks.
            QTest::qWait(300);
            QVERIFY(!AnyViewerRunning());
            return;
        }
        const auto program = CompanionProgram(companion);
        // The viewer is another process that records what it receives, so the record arrives some
        // time after Open() has returned.
        QTRY_COMPARE_WITH_TIMEOUT(Received(program).size(), 1, kWaitMs);
        const QByteArray record = Received(program)[0];
        // The record's format depends on the viewer. Player and music share one list format, the
        // photo viewer has its own, and the document viewer falls under default.
        switch (program) {
        case CompanionProgram::Player:
        case CompanionProgram::Music: {
            PlayerListInfo list;
            QVERIFY(PlayerListInfo::Decode(record, &list));
            QCOMPARE(list.fileId, id);
            QCOMPARE(list.folderId, folderId);
            break;
        }
        case CompanionProgram::Photo: {
            PhotoListInfo list;
            QVERIFY(PhotoListInfo::Decode(record, &list));
            QCOMPARE(list.first.id, id);
            QCOMPARE(list.first.pickCode, node.GetPickCode());
            break;
        }
        default: {
            DocViewerInfo doc;
            QVERIFY(DocViewerInfo::Decode(record, &doc));
            QCOMPARE(doc.fileId, id);
            QCOMPARE(doc.pickCode, node.GetPickCode());
            QCOMPARE(doc.fileName, name.toLower());
            // A PDF is shown from where its download lands.
            const QString url = download == QLatin1String("preview")
                                    ? m_downloads.path() + QLatin1Char('/') + name
                                    : QString();
            // The docx row downloads nothing, so its address must be empty and the viewer has just
            // the file id and pick code to go by.
            QCOMPARE(doc.url, url);
            break;
        }
        }
    }

    // The service refuses the preview: its code and texts come back, nothing
    // opens and nothing is downloaded.
    void refusedPreview()
    {
        // Each field comes back through its own output: code as the code, msg as the message,
        // appeal_unique_ids as appealA and label as appealB. Distinct values would reveal a
        // mix-up.
        const QVariantMap review{{QStringLiteral("code"), 2003},
                                 {QStringLiteral("msg"), QStringLiteral("该文件涉嫌违规")},
                                 {QStringLiteral("appeal_unique_ids"), QStringLiteral("ap-1")},
                                 {QStringLiteral("label"), QStringLiteral("违规")}};
        CFileNode node = Listed(QStringLiteral("clip.mp4"),
                                1,
                                QStringLiteral("mp4"),
                                "video",
                                10,
                                "3001",
                                {{QStringLiteral("supervision"), review}});
        const Opened opened = Open(&node, QStringLiteral("3001"), true);
        QVERIFY(!opened.result);
        QCOMPARE(opened.code, 2003);
        QCOMPARE(opened.message, QStringLiteral("该文件涉嫌违规"));
        QCOMPARE(opened.appealA, QStringLiteral("ap-1"));
        QCOMPARE(opened.appealB, QStringLiteral("违规"));
        QTest::qWait(300);
        QVERIFY(!AnyViewerRunning());
        // downloadOther was true here, so this also shows that a refused file does not fall back
        // to a download.
        QVERIFY(DownloadsOf(node.GetId()).isEmpty());
    }

    // Without VIP the upgrade offer comes instead of the player.
    void videoStoppedByTheVipTip()
    {
        // Needs no undoing, because init() turns VIP on again before the next test.
        SetVip(false);
        CFileNode node = Listed(QStringLiteral("clip.mp4"), 1, "mp4", "video", 10, "3002");
        const Opened opened = Open(&node, QStringLiteral("3002"), true);
        // Showing the offer counts as having handled the open, so the result is true although no
        // player starts.
        QVERIFY(opened.result);
        QCOMPARE(s_vipTips, 1);
        QTest::qWait(300);
        QVERIFY(!AnyViewerRunning());
    }

    // Start-up also hands the service's own pages to the document viewer,
    // which opens them with the user's login.
    void servicePageOpensInTheDocumentViewer()
    {
        const QString page = ServiceHosts::Url(ServiceHosts::kVip, QStringLiteral("/?ct=info"));
        QVERIFY(OpenUrl(page, QStringLiteral("extra")));
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::DocViewer).size(), 1, kWaitMs);
        DocViewerInfo doc;
        QVERIFY(DocViewerInfo::Decode(Received(CompanionProgram::DocViewer)[0], &doc));
        QCOMPARE(doc.url, page);
        // An empty file id sets a page apart from a drive document, which comes with its id.
        QVERIFY(doc.fileId.isEmpty());
    }

    // The second open of a file still downloading says so; one task exists.
    // From the received shares the download takes the real file id.
    void sameDownloadTwice()
    {
        CFileNode node = Listed(QStringLiteral("data.bin"),
                                1,
                                QStringLiteral("bin"),
                                QString(),
                                500,
                                QLatin1String(ReceiveFolderId));
        const QString realId = node.GetRealFileId();
        // The first open replaces the record id in its own copy. The second starts from the
        // untouched node, as the list would still hold it, and must reach the same task through
        // the real id.
        CFileNode first = node;
        const Opened one = Open(&first, QLatin1String(ReceiveFolderId), true);
        QVERIFY(one.result);
        QCOMPARE(one.message, QString());
        QCOMPARE(first.GetId(), realId);
        QCOMPARE(DownloadsOf(realId).size(), 1);
        CFileNode second = node;
        const Opened two = Open(&second, QLatin1String(ReceiveFolderId), true);
        QVERIFY(two.result);
        QCOMPARE(two.message, QStringLiteral("已添加该下载任务"));
        QCOMPARE(DownloadsOf(realId).size(), 1);
    }

    // The viewer is ending, its lock let go but its process not yet gone,
    // when the next document opens: a new viewer starts and gets it.
    void documentOpenedAsTheViewerEnds()
    {
        const QByteArray bytes = "%PDF-1.4 opened as the viewer ends";
        const QString name = QStringLiteral("结束时.pdf");
        const QString folderId = QStringLiteral("3003");
        CFileNode node = Listed(name, 1, QStringLiteral("pdf"), QString(), bytes.size(), folderId);
        // Upper-case hex of the real bytes. Together with the name and size set above, it makes
        // the file written below count as a copy, so the viewer can be given it without a
        // download.
        node.SetSha1(QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toUpper()));
        QFile copy(m_downloads.filePath(name));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        QCOMPARE(copy.write(bytes), qint64(bytes.size()));
        copy.close();
        CFileNode first = node;
        QVERIFY(Open(&first, folderId, true).result);
        // The first viewer must be up and have its document before it is told to end, or there
        // would be no ending process to test against.
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::DocViewer).size(), 1, kWaitMs);

        const CompanionInfo &info = CompanionInfoOf(CompanionProgram::DocViewer);
        const QString lock = LockFilePath(QLatin1String(info.name), info.appId);
        FakeCompanionFiles::QuitSlowly(CompanionProgram::DocViewer);
        // Waits for the lock and not for the process, because the second open has to fall between
        // the two.
        QTRY_VERIFY_WITH_TIMEOUT(!IsLockHeld(lock), kWaitMs);
        // Drops the first document's record, so a count of 1 below can come only from the second
        // open.
        FakeCompanionFiles::Reset(CompanionProgram::DocViewer);

        CFileNode second = node;
        QVERIFY(Open(&second, folderId, true).result);
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::DocViewer).size(), 1, kWaitMs);
    }

    // A PDF opened three times. A copy of it in the download folder (its
    // name, size and SHA-1) is what the viewer shows, and nothing is
    // downloaded; else one download, whose file the viewer shows each time,
    // never a different file of the user's under the same name, which stays.
    void pdfOpenedThreeTimes_data()
    {
        QTest::addColumn<int>("there"); // what the folder holds under the name
        QTest::newRow("nothing") << int(NothingThere);
        QTest::newRow("a copy of the document") << int(CopyThere);
        QTest::newRow("the user's other file") << int(OtherFileThere);
        QTest::newRow("the user's other file of the same size") << int(SameSizeThere);
        QTest::newRow("the user's 51 files of the same size under its numbered names")
            << int(NumberedThere);
    }

    void pdfOpenedThreeTimes()
    {
        QFETCH(int, there);
        // Makes the name and content differ between rows. The download folder and the tasks
        // outlive a row, so a repeated name would meet files left by an earlier one.
        static int rows = 0;
        const QString name = QStringLiteral("年度报告%1.pdf").arg(++rows);
        const QByteArray bytes = "%PDF-1.4 the report of row " + QByteArray::number(rows);
        const QString folderId = QStringLiteral("3003");
        CFileNode node = Listed(name, 1, QStringLiteral("pdf"), QString(), bytes.size(), folderId);
        node.SetSha1(QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toUpper()));
        const QString kept = m_downloads.filePath(name);
        // The other file differs in size: 20 bytes against 28 for a one-digit row. The same-size
        // cases fill the document's length with one letter, so size cannot rule them out and the
        // hash has to.
        QByteArray keptBytes;
        if (there == CopyThere)
            keptBytes = bytes;
        else if (there == OtherFileThere)
            keptBytes = "the user's own notes";
        else if (there == SameSizeThere)
            keptBytes = QByteArray(bytes.size(), 'u');
        else if (there == NumberedThere)
            keptBytes = QByteArray(bytes.size(), 'n');
        QStringList users;
        if (there != NothingThere)
            users << kept;
        // Starts at 1 because the plain name is already in the list. With n from 1 to 50 that
        // makes 51 files, which is kAllNumbered.
        for (int n = 1; there == NumberedThere && n < kAllNumbered; ++n)
            users << m_downloads.filePath(PickedNames::Numbered(name, n));
        for (const QString &path : qAsConst(users)) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(keptBytes), qint64(keptBytes.size()));
        }

        QStringList shown;
        for (int open = 1; open <= 3; ++open) {
            CFileNode opened = node;
            QVERIFY(Open(&opened, folderId, true).result);
            // The viewer is not reset between opens, so its records grow to 1, 2 and 3, and the
            // last one belongs to the open just made.
            QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::DocViewer).size(), open, kWaitMs);
            DocViewerInfo doc;
            QVERIFY(DocViewerInfo::Decode(Received(CompanionProgram::DocViewer).last(), &doc));
            shown << doc.url;
        }
        const QList<TransferFileInfo> tasks = DownloadsOf(node.GetId());
        if (there == CopyThere) {
            QVERIFY(tasks.isEmpty());
            QCOMPARE(shown, (QStringList{kept, kept, kept}));
        } else {
            // Three opens share one task. Its path ends with a slash, so joining it with localname
            // gives the full file name.
            QCOMPARE(tasks.size(), 1);
            const QString written = tasks[0].path + tasks[0].localname;
            QCOMPARE(shown, (QStringList{written, written, written}));
            // The document's own name is used only when it was free. In the other cases here the
            // download must go to a different name.
            QCOMPARE(written == kept, there == NothingThere);
            // The download has not run: the name it writes is still free.
            QVERIFY(!QFileInfo::exists(written));
        }
        // Reads the files again after all three opens, to show that none was overwritten or
        // removed. In the copy's row this covers the copy itself.
        for (const QString &path : qAsConst(users)) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), keptBytes);
        }
    }

    // A copy kept in the download folder is hashed on a worker and shown
    // when that ends; a second open meanwhile starts nothing new. After a
    // restart (no task remembers it) a copy kept under a picked name beside
    // the user's own file of the document's name is found as well, and so is
    // one beside the last numbered name, where a download goes once the
    // user's files hold every numbered name.
    void keptCopyIsHashedOnAWorker_data()
    {
        // Counts from 0: at 1, a file of the user's takes the first picked name and the copy lies
        // under the second.
        QTest::addColumn<int>("picked"); // -1: under the document's own name
        // The user's files under the name and its first numbered names.
        QTest::addColumn<int>("numbered");
        QTest::newRow("under its own name") << -1 << 0;
        QTest::newRow("under its picked name") << 0 << 1;
        QTest::newRow("under its second picked name") << 1 << 1;
        // The loop below runs n from 0 to 50, so the picked name is built from the last numbered
        // name, the one with n = 50.
        QTest::newRow("beside 51 numbered names, under the last one's picked name")
            << 0 << kAllNumbered;
    }

    void keptCopyIsHashedOnAWorker()
    {
        QFETCH(int, picked);
        QFETCH(int, numbered);
        static int rows = 0;
        const QString name = QStringLiteral("复本%1.pdf").arg(++rows);
        const QByteArray bytes = "%PDF-1.4 a kept copy of row " + QByteArray::number(rows);
        const QString folderId = QStringLiteral("3004");
        CFileNode node = Listed(name, 1, QStringLiteral("pdf"), QString(), bytes.size(), folderId);
        node.SetSha1(QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toUpper()));
        const auto write = [this](const QString &file, const QByteArray &content) {
            QFile out(m_downloads.filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(content), qint64(content.size()));
        };
        // The user's own files are of another size: only the copy is hashed.
        QString beside = name;
        // Number 0 stands for the plain name. With numbered at 1 just that name is taken, and
        // beside ends as the last name written.
        for (int n = 0; n < numbered; ++n) {
            beside = PickedNames::Numbered(name, n);
            write(beside, "the user's own notes");
        }
        QString kept = name;
        // The names before the wanted one are filled first, so the search has to pass over them.
        // The pick code is part of these names, so they belong to this document.
        if (picked >= 0) {
            for (int n = 0; n < picked; ++n)
                write(PickedNames::Picked(beside, node.GetPickCode(), n), "another of the user's");
            kept = PickedNames::Picked(beside, node.GetPickCode(), picked);
        }
        // For a one-digit row the copy has 29 bytes and the user's files have 20 or 21. Size alone
        // rules those out, which the count of hashed files below depends on.
        write(kept, bytes);

        // The hasher runs on pool threads while the test reads the list on its own thread, so both
        // sides take this lock.
        QMutex mutex;
        QList<QThread *> threads;
        // The hash ends only once both opens are through: the second comes
        // while the first's check still runs.
        QSemaphore gate;
        KeptCopyCheck::SetHasherForTest([&](const QString &file) {
            {
                QMutexLocker lock(&mutex);
                threads.append(QThread::currentThread());
            }
            // Waits after the thread has been noted and the lock released. The gate starts without
            // permits, so no hash can finish before the test releases it.
            gate.acquire();
            return KeptCopyCheck::Sha1Of(file);
        });
        // Also runs when a failed check returns early. It frees waiting hashers, lets them end and
        // then removes the hook, which refers to local variables. Being declared after those
        // variables, the guard runs before they are destroyed.
        const auto restore = qScopeGuard([&gate] {
            gate.release(8);
            QThreadPool::globalInstance()->waitForDone();
            KeptCopyCheck::SetHasherForTest({});
        });
        CFileNode first = node;
        QVERIFY(Open(&first, folderId, true).result);
        CFileNode second = node;
        QVERIFY(Open(&second, folderId, true).result);
        // Gives more permits than the one hash expected. A check wrongly started by the second
        // open would then finish and be counted, not block the wait below.
        gate.release(8);
        // Every check the two opens started has hashed once this returns.
        QThreadPool::globalInstance()->waitForDone();
        {
            QMutexLocker lock(&mutex);
            // One entry means that the second open started no hash of its own and that the user's
            // files were not hashed. The next check shows that the hash ran off the test's thread.
            QCOMPARE(threads.size(), 1);
            QVERIFY(threads.first() != QThread::currentThread());
        }
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::DocViewer).size(), 1, kWaitMs);
        DocViewerInfo doc;
        QVERIFY(DocViewerInfo::Decode(Received(CompanionProgram::DocViewer).first(), &doc));
        QCOMPARE(doc.url, m_downloads.filePath(kept));
        // The copy was found, so neither open may have added a download.
        QVERIFY(DownloadsOf(node.GetId()).isEmpty());
    }
};

VYN_TEST_MAIN(TestCloudFileOpener)
#include "tst_cloudfileopener.moc"
