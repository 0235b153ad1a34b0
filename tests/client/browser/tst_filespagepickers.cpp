// The files page's pickers offscreen against the fake service: copy and
// move to a chosen folder, uploads into the transfer engine's store through
// the upload picker and its keys, and the subtitle picker.
#include "FilesPageCommandsSuite.h"
#include "testing/support/TestMain.h"

using namespace FilesPageCommands;

// Drives the files page and its pickers as a user would, then reads the result from the fake
// drive, from the stored upload tasks and from the calls recorded in m_window. Each test first
// creates its folders and files, then opens the page and acts on it. A modal picker holds up the
// call that opens it, so the code that answers it is always registered beforehand. The upload
// filter and the local root path are settings shared by the whole process, and the tests that
// change them set them again afterwards.
class TestFilesPagePickers : public Suite
{
    Q_OBJECT

private slots:
    void copyToTwoTargetsMoveToTheFirst()
    {
        const QString source = Folder(QStringLiteral("来源"));
        const QString first = Folder(QStringLiteral("甲"));
        const QString second = Folder(QStringLiteral("乙"));
        const QString file = File(QStringLiteral("图.png"), source);
        FileSystemUI &page = Page();
        // Both folders are cached first; otherwise their absence after the copy would prove
        // nothing.
        LocalFolder(first).Put();
        LocalFolder(second).Put();
        QVERIFY(page.CopyFiles(source, {file}, {first, second}));
        QCOMPARE(DriveNames(first), QStringList{"图.png"});
        QCOMPARE(DriveNames(second), QStringList{"图.png"});
        QVERIFY(!Center()->IsDirNodeExist(first));
        QVERIFY(!Center()->IsDirNodeExist(second));
        QCOMPARE(ToastText(page), QStringLiteral("文件复制成功"));
        // The targets are given in reverse, so the first of them is now 乙. It already holds the
        // copy and ends up with two files of the same name, while the source is left empty.
        QVERIFY(page.MoveFiles(source, {file}, {second, first}));
        QCOMPARE(DriveNames(second), (QStringList{"图.png", "图.png"}));
        QCOMPARE(DriveNames(source), QStringList());
        QCOMPARE(ToastText(page), QStringLiteral("文件移动成功"));
    }

    // Asks for some toast other than the success text, without tying itself to the service's
    // wording. A move with no target at all must also come back as failed.
    void failedCopyIsReported()
    {
        const QString source = Folder(QStringLiteral("来源"));
        const QString file = File(QStringLiteral("图.png"), source);
        FileSystemUI &page = Page();
        QVERIFY(!page.CopyFiles(source, {file}, {QStringLiteral("987654")}));
        QVERIFY(!ToastText(page).isEmpty());
        QVERIFY(ToastText(page) != QStringLiteral("文件复制成功"));
        QVERIFY(!page.MoveFiles(source, {file}, {}));
    }

    void moveToAChosenFolder()
    {
        const QString source = Folder(QStringLiteral("来源"));
        const QString target = Folder(QStringLiteral("归档"));
        const QString file = File(QStringLiteral("旧.txt"), source);
        // This file is not selected and has to stay, which shows that the move takes the selection
        // and not the whole folder.
        File(QStringLiteral("留下.txt"), source);
        FileSystemUI &page = Page();
        CFileView *view = Open(page, source);
        QVERIFY(view);
        Select(view, {file});
        // The picker opens at the folder chosen last, so confirming it without any click in its
        // list picks this target.
        SettingManager::GetInstance()->SetLastSelectedCid(target);
        // Must be registered before MoveTo(), which does not return until the picker has closed.
        DialogTest::WhenModal<CNetPathDlg>([](CNetPathDlg *picker) { picker->OnBtnClick(); });
        page.MoveTo();
        QCOMPARE(DriveNames(target), QStringList{"旧.txt"});
        QCOMPARE(DriveNames(source), QStringList{"留下.txt"});
        // The picker showed another folder, but the page itself still stands at the source.
        QCOMPARE(ModelRequest().cid, source);
        // The page lists its folder again after the move, and the answer comes later, so the names
        // are read only once the view shows the folder.
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, source), kWait);
        QCOMPARE(ShownNames(*view), QStringList{"留下.txt"});
    }

    // The file is selected and the picker opened just as for a real copy, so the cancel alone is
    // the reason that nothing changes.
    void cancelledPickerChangesNothing()
    {
        const QString source = Folder(QStringLiteral("来源"));
        const QString file = File(QStringLiteral("旧.txt"), source);
        FileSystemUI &page = Page();
        CFileView *view = Open(page, source);
        QVERIFY(view);
        Select(view, {file});
        DialogTest::WhenModal<CNetPathDlg>([](CNetPathDlg *picker) { picker->reject(); });
        page.CopyTo();
        QCOMPARE(DriveNames(source), QStringList{"旧.txt"});
        QCOMPARE(ModelRequest().cid, source);
    }

    // In "where" the word picks what the page shows. In "expected" the word "folder" is replaced
    // in the test by the real id, which is not known until the fake has created the folder.
    void uploadTargets_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the folder shown") << "folder"
                                          << ""
                                          << "folder";
        // Search results have no folder of their own, so the upload goes to the folder in which
        // the search was made.
        QTest::newRow("search results: their scope") << "search"
                                                     << ""
                                                     << "folder";
        QTest::newRow("the root") << "root"
                                  << ""
                                  << "0";
        // A target passed by the caller wins over what the page shows.
        QTest::newRow("a given target") << "root"
                                        << "4242"
                                        << "4242";
    }

    void uploadTargets()
    {
        QFETCH(QString, where);
        QFETCH(QString, given);
        QFETCH(QString, expected);
        const QString folder = Folder(QStringLiteral("上传"));
        File(QStringLiteral("计划.txt"), folder);
        FileSystemUI &page = Page();
        // The search case opens the folder too, because the search takes its scope from there.
        if (where != QLatin1String("root"))
            QVERIFY(Open(page, folder));
        if (where == QLatin1String("search"))
            page.Search(QStringLiteral("计划"));
        if (expected == QLatin1String("folder"))
            expected = folder;
        const QString file = m_disk.filePath(QStringLiteral("笔记.txt"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("note");
        out.close();
        // One file and one folder, told apart by the trailing slash, give the two tasks expected
        // below.
        page.Upload({file, m_disk.path() + QStringLiteral("/")}, given, false);
        const QList<TransferFileInfo> tasks = Uploads();
        QCOMPARE(tasks.size(), 2);
        for (const TransferFileInfo &task : tasks)
            QCOMPARE(task.targetid, expected);
        // The window is notified when the page chose the target itself. With a given target and a
        // false last argument, the caller hears nothing.
        QCOMPARE(m_window->calls,
                 given.isEmpty() ? QStringList{"notify 0 已成功添加到上传列表"} : QStringList());
    }

    void uploadButtonPicksLocalFiles()
    {
        QTemporaryDir disk;
        const QString file = disk.filePath(QStringLiteral("照片.jpg"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("jpeg");
        out.close();
        // The picker lists the local tree from this path, so it shows the temporary folder and not
        // the machine's own files.
        Center()->SetLocalRootPath(disk.path() + QLatin1Char('/'));
        FileSystemUI &page = Page();
        // Set up before the click, since the click does not return while the picker is open.
        const auto pick = WatchModal<CNetPathDlg>([&](CNetPathDlg *picker) {
            CFileView *view = picker->GetPage()->GetCurrentView();
            // The local listing is filled in later, so the item is awaited before it is selected.
            // Local items have their full path as id.
            QTRY_VERIFY(view->GetItemById(file));
            view->SetItemSelected(file, true);
            picker->OnBtnClick();
        });
        QTest::mouseClick(page.GetUploadButton(), Qt::LeftButton);
        const QList<TransferFileInfo> tasks = Uploads();
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first().fileid, file);
        // The page was opened at the top of the drive, so the picked file is bound for "0".
        QCOMPARE(tasks.first().targetid, QStringLiteral("0"));
        // The path belongs to Center() and outlives this test, while the temporary folder is
        // deleted when it ends.
        Center()->SetLocalRootPath(QStringLiteral("root/"));
    }

    // Keys in the upload and move pickers, pressed where the focus is: Ctrl+F
    // opens the find bar of the list or the current column; Return there
    // finds and marks, the next Return ticks the match, the one after
    // confirms it. With nothing ticked Return uploads nothing, while the
    // move picker takes the folder shown.
    void pickerKeys_data()
    {
        // "bar" tells whether Ctrl+F is pressed first and "typed" what goes into the find bar.
        // "chosen" is what the picker should hand over: "match" for the item found, "shown" for
        // the open folder, and empty for nothing.
        QTest::addColumn<bool>("upload");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        const int list = FolderBrowser::kListMode;
        const int columns = FolderBrowser::kColumnMode;
        // The bar is opened, but nothing is typed, so Return finds no match to tick and the upload
        // picker has nothing to take.
        QTest::newRow("upload, list: Ctrl+F, Return, Return uploads nothing")
            << true << list << true << QString() << QString();
        QTest::newRow("upload, list: Return with nothing ticked uploads nothing")
            << true << list << false << QString() << QString();
        QTest::newRow("upload, list: found, ticked, uploaded")
            << true << list << true << QStringLiteral("arch") << QStringLiteral("match");
        QTest::newRow("upload, column: Return with nothing ticked uploads nothing")
            << true << columns << false << QString() << QString();
        QTest::newRow("upload, column: found, ticked, uploaded")
            << true << columns << true << QStringLiteral("arch") << QStringLiteral("match");
        // The same keys as in the first upload row, but a different end: a move always has a
        // folder to fall back on, the one shown.
        QTest::newRow("move, list: Ctrl+F, Return, Return takes the folder shown")
            << false << list << true << QString() << QStringLiteral("shown");
        QTest::newRow("move, list: found, ticked, moved there")
            << false << list << true << QStringLiteral("arch") << QStringLiteral("match");
        QTest::newRow("move, column: Return with nothing ticked takes the folder shown")
            << false << columns << false << QString() << QStringLiteral("shown");
        QTest::newRow("move, column: found, ticked, moved there")
            << false << columns << true << QStringLiteral("arch") << QStringLiteral("match");
    }

    void pickerKeys()
    {
        QFETCH(bool, upload);
        QFETCH(int, mode);
        QFETCH(bool, bar);
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        // The callback captures the row's values by reference, so it may be used only while this
        // call lasts. The ids it needs are handed to it, as they do not exist before the picker's
        // folders do.
        RunPicker(
            upload, chosen, [&](CNetPathDlg *picker, const QString &shown, const QString &match) {
                RunPickerKeys(picker, mode, bar, typed, shown, match);
            });
    }

    // The four pairs of picker and view mode. Text and result are the same throughout: "arch" is
    // typed and "match" is expected.
    void pickerFindBar_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<int>("mode");
        const int list = FolderBrowser::kListMode;
        const int columns = FolderBrowser::kColumnMode;
        QTest::newRow("upload, list") << true << list;
        QTest::newRow("upload, column") << true << columns;
        QTest::newRow("move, list") << false << list;
        QTest::newRow("move, column") << false << columns;
    }

    void pickerFindBar()
    {
        QFETCH(bool, upload);
        QFETCH(int, mode);
        RunPicker(upload,
                  QStringLiteral("match"),
                  [&](CNetPathDlg *picker, const QString &shown, const QString &match) {
                      RunFindBar(picker, mode, QStringLiteral("arch"), shown, match);
                  });
    }

    // Escape closes the nearest thing that shows: the find bar, wherever the
    // focus is in the picker, then the picker, which uploads or moves nothing.
    void pickerEscapeAfterFind_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<int>("mode");
        // With true, the focus is in the list or column when Escape is pressed, not in the find
        // bar, and the bar still has to close first.
        QTest::addColumn<bool>("listFocus");
        const int list = FolderBrowser::kListMode;
        const int columns = FolderBrowser::kColumnMode;
        QTest::newRow("upload, list") << true << list << false;
        QTest::newRow("upload, list, focus in the list") << true << list << true;
        QTest::newRow("upload, column") << true << columns << false;
        QTest::newRow("move, list") << false << list << false;
        QTest::newRow("move, column, focus in the column") << false << columns << true;
    }

    void pickerEscapeAfterFind()
    {
        QFETCH(bool, upload);
        QFETCH(int, mode);
        QFETCH(bool, listFocus);
        // The empty choice holds for the move picker too: Escape does not fall back on the folder
        // shown, as Return does there.
        RunPicker(upload,
                  QString(),
                  [&](CNetPathDlg *picker, const QString &shown, const QString &match) {
                      RunEscapeAfterFind(picker, mode, listFocus, shown, match);
                  });
    }

    void uploadSkipsFilteredNames()
    {
        FileSystemUI &page = Page();
        const QString file = m_disk.filePath(QStringLiteral("thumbs.db"));
        QFile(file).open(QIODevice::WriteOnly);
        // The filter is a shared setting, so the user's value is kept and put back right after the
        // upload, before a check can end the test early.
        const QStringList filter = SettingManager::GetInstance()->GetUploadFilter();
        SettingManager::GetInstance()->SetUploadFilter({QStringLiteral("thumbs.db")});
        page.Upload({file}, QString(), false);
        SettingManager::GetInstance()->SetUploadFilter(filter);
        QVERIFY(Uploads().isEmpty());
        // A filtered file is not dropped silently: the window is told why the list stayed empty.
        QCOMPARE(m_window->calls, QStringList{"notify 0 文件被过滤，请检查上传过滤规则"});
    }

    // Each row is just over its limit: 501 paths against 500 for one add, and 4999 listed plus 2
    // new, which makes 5001 against 5000.
    void uploadLimits_data()
    {
        QTest::addColumn<int>("paths");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("warning");
        QTest::newRow("over the per-add limit") << 501 << 0 << "一次添加任务不能超过500个";
        QTest::newRow("over the list limit") << 2 << 4999 << "任务列表总数不能超出5000个";
    }

    void uploadLimits()
    {
        QFETCH(int, paths);
        QFETCH(int, listed);
        QFETCH(QString, warning);
        // Fills the store with saved tasks before the page is asked, so that the total already
        // stands near the limit.
        for (int i = 0; i < listed; ++i)
            TransferEngineFixture::SaveTask(TRANSFER_UPLOAD, QStringLiteral("u%1").arg(i), 1);
        FileSystemUI &page = Page();
        QStringList list;
        for (int i = 0; i < paths; ++i)
            list.append(m_disk.filePath(QStringLiteral("f%1.txt").arg(i)));
        page.Upload(list, QString(), false);
        // An upload over the limit is refused as a whole. With 4999 listed, one of the two files
        // would still fit, yet neither is added.
        QCOMPARE(Uploads().size(), listed);
        QCOMPARE(m_window->calls, QStringList{"notify 1 " + warning});
    }

    void uploadStopsAtTheTopOfTheTree_data()
    {
        QTest::addColumn<QString>("top");
        QTest::newRow("the file system's root") << "/";
        QTest::newRow("the tree's root") << "root/";
    }

    void uploadStopsAtTheTopOfTheTree()
    {
        QFETCH(QString, top);
        FileSystemUI &page = Page();
        const QString file = m_disk.filePath(QStringLiteral("先.txt"));
        QFile(file).open(QIODevice::WriteOnly);
        // The second path lies directly under the top and stops the upload there. The file before
        // it stays added and the one after it is not reached, hence one task.
        page.Upload(
            {file, top + QStringLiteral("home/"), m_disk.filePath("后.txt")}, QString(), false);
        QCOMPARE(Uploads().size(), 1);
        // This message is the page's own toast; the window gets no call, not even for the file
        // that was added.
        QCOMPARE(ToastText(page), QStringLiteral("请选择正确的路径"));
        QVERIFY(m_window->calls.isEmpty());
    }

    // The last argument is true here. The window is then notified although a target was given, and
    // after that gets the call that changes the page, in this order.
    void uploadFromTheShellShowsTheUploadPage()
    {
        FileSystemUI &page = Page();
        const QString folder = m_disk.path() + QStringLiteral("/");
        page.Upload({folder}, QStringLiteral("0"), true);
        const QList<TransferFileInfo> tasks = Uploads();
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(m_window->calls, (QStringList{"notify 0 已成功添加到上传列表", "shortcut 5"}));
    }

    void subtitlePickerIsReused()
    {
        FileSystemUI &page = Page();
        page.SelectSubtitles(QStringLiteral("111"));
        CNetPathWnd *picker = page.GetSubtitlePicker();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->GetPid(), QStringLiteral("111"));
        // Closing just hides the picker and does not delete it, so the pointer stays valid for the
        // comparison below.
        picker->close();
        QVERIFY(picker->isHidden());
        page.SelectSubtitles(QStringLiteral("222"));
        // The second request shows the same object again but must take over the new video id.
        QCOMPARE(page.GetSubtitlePicker(), picker);
        QVERIFY(picker->isVisible());
        QCOMPARE(page.GetSubtitleVideoId(), QStringLiteral("222"));
    }

    // The picker opens in the middle of the page's window while that shows,
    // otherwise in the middle of the screen that holds the pointer (here the
    // one of 800x600), kept on that screen with its title bar first; each
    // request after a close places it again.
    void subtitlePickerOpensCentred_data()
    {
        // "at" is the expected top left corner: the middle of the owner or the screen less half
        // the picker's size, then moved onto the screen if needed.
        QTest::addColumn<bool>("ownerShown");
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("at");
        // 50 + (600 - 600) / 2 gives 50 across, and 50 + (500 - 400) / 2 gives 100 down.
        QTest::newRow("over the shown window")
            << true << QRect(50, 50, 600, 500) << QSize(600, 400) << QPoint(50, 100);
        // The height gives 0 + (200 - 400) / 2 = -100, above the screen, so it becomes 0. Across,
        // the picker ends at 750 and fits.
        QTest::newRow("over a window near the top: kept on the screen")
            << true << QRect(150, 0, 600, 200) << QSize(600, 400) << QPoint(150, 0);
        // The owner's place no longer counts: (800 - 600) / 2 and (600 - 400) / 2 both give 100.
        QTest::newRow("window hidden: on the pointer's screen")
            << false << QRect(50, 50, 600, 500) << QSize(600, 400) << QPoint(100, 100);
        // (600 - 700) / 2 is -50, which becomes 0: the lower edge may leave the screen, the title
        // bar may not.
        QTest::newRow("window hidden, taller than the screen: title bar on it")
            << false << QRect(50, 50, 600, 500) << QSize(800, 700) << QPoint(0, 0);
    }

    void subtitlePickerOpensCentred()
    {
        QFETCH(bool, ownerShown);
        QFETCH(QRect, owner);
        QFETCH(QSize, size);
        QFETCH(QPoint, at);
        FileSystemUI &page = Page(false);
        // The window's frame, two pixels wide here, keeps its middle.
        m_window->setGeometry(owner);
        QScreen *screen = QGuiApplication::primaryScreen();
        // The expected points are worked out for this screen, so any other size should fail here
        // and not in the positions below.
        QCOMPARE(screen->availableGeometry(), QRect(0, 0, 800, 600));
        QCursor::setPos(screen->geometry().center());
        // The first request creates the picker, which can then be given the row's size. Placing is
        // checked on the later requests.
        page.SelectSubtitles(QStringLiteral("111"));
        CNetPathWnd *picker = page.GetSubtitlePicker();
        picker->resize(size);
        if (!ownerShown)
            m_window->hide();
        // Two rounds, because the picker must be placed again at each request and not just at the
        // first one after a close.
        for (const char *video : {"222", "333"}) {
            // Moved away first, so that a picker that merely kept its old place could not pass.
            picker->move(5, 5);
            picker->close();
            page.SelectSubtitles(QString::fromLatin1(video));
            QVERIFY(picker->isVisible());
            // Compares the size as well, so placing the picker must not change the size it was
            // given.
            QCOMPARE(picker->frameGeometry(), QRect(at, size));
        }
    }

    void chosenSubtitleIsCopiedQuietly_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("copied") << true << QStringList{"subtitle KEY___srt"};
        // When the copy fails, the window does not hear of the subtitle, so it is not told about a
        // file that is not in the video's folder.
        QTest::newRow("copy failed") << false << QStringList();
    }

    void chosenSubtitleIsCopiedQuietly()
    {
        QFETCH(bool, targetExists);
        QFETCH(QStringList, calls);
        const QString subtitles = Folder(QStringLiteral("字幕"));
        const QString file = File(QStringLiteral("电影.srt"), subtitles);
        // The second id belongs to no folder made here, so the service refuses the copy.
        const QString video
            = targetExists ? Folder(QStringLiteral("电影")) : QStringLiteral("98765");
        FileSystemUI &page = Page();
        page.SelectSubtitles(video);
        // Sends the picker's signal directly, without choosing a file in its list. The page has
        // copied and reported by the time this returns, as the checks follow at once.
        emit page.GetSubtitlePicker()->selSubtitles(file, subtitles, video, "KEY___srt");
        QCOMPARE(m_window->calls, calls);
        if (targetExists)
            QCOMPARE(DriveNames(video), QStringList{"电影.srt"});
        // No toast in either row: the copy is a quiet one, so neither success nor failure shows on
        // the page.
        QCOMPARE(ToastText(page), QString());
    }
};

VYN_TEST_MAIN(TestFilesPagePickers)
#include "tst_filespagepickers.moc"
