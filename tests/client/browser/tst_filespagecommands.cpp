// The files page's commands offscreen against the fake service: the menus
// over different selections, the toolbar, copy, cut and paste, the share
// check, the export poll and hidden mode.
#include "FilesPageCommandsSuite.h"
#include "testing/support/TestMain.h"

using namespace FilesPageCommands;

// The tests that need files put them into the fake drive or the local store first, then build the
// page with Page(), tick rows and call the command on the page directly. Results are read back
// from four places: the toast text, the calls recorded by m_window, the requests the fake
// received, and the fake drive's own names. Tests with a _data partner run once per row, and the
// column names there must match the QFETCH names in the test.
class TestFilesPageCommands : public Suite
{
    Q_OBJECT

private slots:
    // The selection column is only a key: contextMenus() turns it into real entries. The entries
    // are compared in order and in full, so adding or moving a command changes these rows. The
    // heights follow the entry count at 30 per entry plus 2: two entries give 62, four give 122,
    // seven give 212, eleven give 332 and twelve give 362. A new entry therefore needs both the
    // text and the size updated.
    void contextMenus_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("fromToolbar");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QSize>("size");
        QTest::newRow("one restricted file")
            << "restricted" << false << QStringList{"删除", "属性"} << QSize(150, 62);
        QTest::newRow("a plain file") << "file" << false
                                      << QStringList{"打开",
                                                     "下载",
                                                     "分享",
                                                     "删除",
                                                     "重命名",
                                                     "星标",
                                                     "标签",
                                                     "移动",
                                                     "复制到",
                                                     "加密隐藏",
                                                     "属性"}
                                      << QSize(150, 332);
        // The same file as the row above, but asked for from the toolbar: the first seven entries,
        // from 打开 to 标签, drop out and the last four stay.
        QTest::newRow("a plain file, from the toolbar")
            << "file" << true << QStringList{"移动", "复制到", "加密隐藏", "属性"}
            << QSize(150, 122);
        QTest::newRow("a file of search results") << "search" << false
                                                  << QStringList{"打开",
                                                                 "打开原目录",
                                                                 "下载",
                                                                 "分享",
                                                                 "删除",
                                                                 "重命名",
                                                                 "星标",
                                                                 "标签",
                                                                 "移动",
                                                                 "复制到",
                                                                 "加密隐藏",
                                                                 "属性"}
                                                  << QSize(150, 362);
        // One of the two folders is a shortcut and the other is not, so the menu has to offer both
        // 设为分类 and 取消分类.
        QTest::newRow("a shortcut folder and another")
            << "shortcuts" << true
            << QStringList{"移动", "复制到", "加密隐藏", "设为分类", "取消分类", "目录树", "属性"}
            << QSize(150, 212);
        // Both files are starred, so 取消星标 takes the place of 星标 while the other ten entries match
        // the plain file.
        QTest::newRow("all starred") << "starred" << false
                                     << QStringList{"打开",
                                                    "下载",
                                                    "分享",
                                                    "删除",
                                                    "重命名",
                                                    "取消星标",
                                                    "标签",
                                                    "移动",
                                                    "复制到",
                                                    "加密隐藏",
                                                    "属性"}
                                     << QSize(150, 332);
        QTest::newRow("all hidden")
            << "hidden" << true << QStringList{"移动", "复制到", "取消加密", "属性"}
            << QSize(150, 122);
    }

    // Builds the selection named by the row, ticks it and compares the menu without ever showing
    // it. The branches below only prepare data, and the checks at the end are shared by all rows.
    void contextMenus()
    {
        QFETCH(QString, selection);
        QFETCH(bool, fromToolbar);
        QFETCH(QStringList, entries);
        QFETCH(QSize, size);
        const QString folder = Folder(QStringLiteral("资料"));
        QStringList ids;
        if (selection == QLatin1String("restricted")) {
            ids << File(QStringLiteral("审核中.mp4"), folder, {{"ic", "1"}});
        } else if (selection == QLatin1String("starred")) {
            ids << File(QStringLiteral("a.txt"), folder, {{"ism", "1"}})
                << File(QStringLiteral("b.txt"), folder, {{"ism", "1"}});
        } else if (selection == QLatin1String("hidden")) {
            // The account is changed before Page() is called, so the page starts up with an
            // account already in this state and with the hidden file already in the folder.
            m_api->Service().Edit(
                [](FakeState &state) { state.Record(FakeApi::kUserId).profile.show = "1"; });
            ids << File(QStringLiteral("密.txt"), folder, {{"isp", 1}});
        } else if (selection == QLatin1String("shortcuts")) {
            ids << Folder(QStringLiteral("常用"), folder) << Folder(QStringLiteral("其他"), folder);
        } else {
            // Serves both the "file" and the "search" rows. The name begins with 报告, which is the
            // word the search row looks for.
            ids << File(QStringLiteral("报告.docx"), folder);
        }
        FileSystemUI &page = Page();
        // After the page's own fetch of the shortcut folders.
        if (selection == QLatin1String("shortcuts"))
            Center()->SetShortcuts({{QStringLiteral("常用"), ids.first(), 1}});
        CFileView *view = nullptr;
        if (selection == QLatin1String("search")) {
            Open(page, folder);
            // The search replaces what is on show, so the current view is asked for again instead
            // of keeping the one Open() returned. Results arrive later, and the wait below keeps
            // Select() from running before the row exists.
            page.Search(QStringLiteral("报告"));
            view = page.GetCurrentView();
            QTRY_VERIFY_WITH_TIMEOUT(view->GetItemById(ids.first()), kWait);
        } else {
            view = Open(page, folder);
        }
        QVERIFY(view);
        Select(view, ids);
        // The caller owns the menu that BuildContextMenu() returns, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(page.BuildContextMenu(fromToolbar));
        QVERIFY(menu);
        QCOMPARE(EntryTexts(menu.get()), entries);
        QCOMPARE(menu->size(), size);
        QCOMPARE(menu->objectName(), QStringLiteral("customMenu"));
    }

    // With nothing to select, BuildContextMenu() has to return null, so callers must check the
    // result before using it.
    void noMenuOverAnEmptyFolder()
    {
        const QString folder = Folder(QStringLiteral("空"));
        FileSystemUI &page = Page();
        QVERIFY(Open(page, folder));
        // Waits until the listing has come back empty. Without this the null menu could merely
        // mean that the folder had not loaded yet.
        QTRY_VERIFY_WITH_TIMEOUT(page.GetBrowser()->GetEmptyPrompt()->isVisible(), kWait);
        QVERIFY(!page.BuildContextMenu(false));
    }

    // The entry names the action, not the state: with hidden mode off (0) it offers to enter, with
    // it on (1) it offers to leave.
    void moreMenuFollowsHiddenMode_data()
    {
        QTest::addColumn<int>("hidden");
        QTest::addColumn<QString>("entry");
        QTest::newRow("hidden mode off") << 0 << "进入隐藏模式";
        QTest::newRow("hidden mode on") << 1 << "退出隐藏模式";
    }

    void moreMenuFollowsHiddenMode()
    {
        QFETCH(int, hidden);
        QFETCH(QString, entry);
        FileSystemUI &page = Page();
        // The state is set on the center before the menu is built, because the entry text is read
        // from the menu straight after building.
        Center()->SetHiddenState(QStringLiteral("1"), hidden);
        std::unique_ptr<QMenu> menu(page.BuildMoreMenu());
        QCOMPARE(EntryTexts(menu.get()), (QStringList{"回收站", entry}));
        QCOMPARE(menu->size(), QSize(148, 62));
        // The first entry is the recycle bin. Triggering its action without showing the menu must
        // lead to exactly one recorded call on the window.
        menu->actions().first()->trigger();
        QCOMPARE(m_window->calls, QStringList{"recycle"});
    }

    // The four batch commands need no selection: the menu is built on a fresh page. Its height
    // fits the same sum as the context menus, 4 times 30 plus 2.
    void labelMenu()
    {
        FileSystemUI &page = Page();
        std::unique_ptr<QMenu> menu(page.BuildLabelMenu());
        QCOMPARE(EntryTexts(menu.get()),
                 (QStringList{"批量添加", "批量重设", "批量替换", "批量移除"}));
        QCOMPARE(menu->size(), QSize(130, 122));
    }

    // The "ic" field set to "1" is what marks a file as restricted here, the same field that cuts
    // the context menu down to two entries in contextMenus().
    void toolbarFollowsTheSelection_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<bool>("restricted");
        QTest::newRow("plain") << QVariantMap() << false;
        QTest::newRow("restricted") << QVariantMap{{"ic", "1"}} << true;
    }

    void toolbarFollowsTheSelection()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(bool, restricted);
        const QString folder = Folder(QStringLiteral("资料"));
        const QString file = File(QStringLiteral("a.txt"), folder, fields);
        FileSystemUI &page = Page();
        CFileView *view = Open(page, folder);
        QVERIFY(view);
        CToolBar *bar = page.GetCommandBar();
        // Unhides these five commands and measures the bar, which gives the width to compare
        // against. It has to run before Select(), since the selection decides afresh which
        // commands are hidden and would otherwise be overwritten by this loop.
        const int fullWidth = [&] {
            for (int command : {1, 2, 4, 5, 17})
                bar->SetItemHidden(command, false);
            return bar->GetTotalWidth();
        }();
        Select(view, {file});
        QVERIFY(bar->HasSelection());
        // One comparison covers both rows: a restricted file must leave the bar narrower than the
        // full width, and a plain file must not.
        QCOMPARE(bar->GetTotalWidth() < fullWidth, restricted);
        // Only the view is told to clear. The bar has to lose its selection as a consequence,
        // without a call of its own.
        view->ClearSelection();
        QVERIFY(!bar->HasSelection());
    }

    // A companion deletes a ticked file (a picture deleted in the photo
    // viewer): its id leaves the selection, the toolbar and the count follow
    // what is left, and 分享 and 删除 send only the file still ticked.
    void companionDeleteLeavesTheSelection_data()
    {
        QTest::addColumn<bool>("otherTicked");
        QTest::newRow("ticked beside another") << true;
        QTest::newRow("ticked alone") << false;
    }

    void companionDeleteLeavesTheSelection()
    {
        QFETCH(bool, otherTicked);
        const QString folder = Folder(QStringLiteral("照片"));
        const QString kept = File(QStringLiteral("IMG_20240001.jpg"), folder);
        const QString deleted = File(QStringLiteral("IMG_20240002.jpg"), folder);
        // The agreement is accepted on the account, and the call after it makes the page look the
        // answer up again, so ShareSelected() gets as far as its confirmation box.
        m_api->Service().Edit(
            [](FakeState &state) { state.Record(FakeApi::kUserId).shareAgreementAccepted = true; });
        ShareDialogs::ForgetAgreementForTest();
        FileSystemUI &page = Page();
        CFileView *view = Open(page, folder);
        QVERIFY(view);
        const QStringList ticked = otherTicked ? QStringList{kept} : QStringList();
        Select(view, ticked + QStringList{deleted});
        // Stands in for the companion's report. The id list ends with a comma even when it holds a
        // single id.
        page.OnOperateFiles(2, folder, deleted + QLatin1Char(','));
        QCOMPARE(DriveNames(folder), QStringList{"IMG_20240001.jpg"});
        QCOMPARE(view->GetSelectedIds(), ticked);
        QCOMPARE(page.GetCommandBar()->HasSelection(), otherTicked);
        // With one file left the label counts zero folders and one file. With nothing left it is
        // blank instead of showing two zeros.
        QCOMPARE(CountLabel(*view)->text(),
                 otherTicked ? QStringLiteral("  选中文件夹：0个 文件：1个") : QString());
        // Opening the folder and the companion's delete have already made requests. Dropping them
        // lets the counts below cover only the share and the delete commands.
        m_api->Service().ClearRequests();
        // The share's confirmation is declined: the pre-check has named the ids.
        const auto declineShare
            = WatchModal<MyMessageBox>([](MyMessageBox *box) { box->reject(); });
        page.ShareSelected();
        const QList<FakeRequest> shared = m_api->RequestsTo("POST", "/pc/share/send");
        QCOMPARE(shared.size(), otherTicked ? 1 : 0);
        // The share request writes its ids with a trailing comma, so the expected value is the
        // kept id plus a comma. The deleted id must not appear.
        if (otherTicked)
            QCOMPARE(shared.first().form.value("file_ids"), kept + QLatin1Char(','));
        // The watcher has to be in place before DeleteSelected(), because the box is modal and has
        // to be answered while that call is still running. It accepts, as a declined box would
        // send no delete.
        const auto confirmDelete
            = WatchModal<MyMessageBox>([](MyMessageBox *box) { box->accept(); });
        page.DeleteSelected();
        const QList<FakeRequest> removed = m_api->RequestsTo("POST", "/pc/rb/delete");
        QCOMPARE(removed.size(), otherTicked ? 1 : 0);
        // Unlike the share, the delete sends the bare id with no trailing comma.
        if (otherTicked)
            QCOMPARE(removed.first().form.value("file_ids"), kept);
        // When the kept file was ticked, the delete removes it and the folder ends empty. When it
        // was not, no command had anything to act on and the file stays.
        QCOMPARE(DriveNames(folder), otherTicked ? QStringList() : QStringList{"IMG_20240001.jpg"});
    }

    // Drives the toolbar by command number: 5 stars the selection and 6 takes the star away.
    void starTurnsIntoUnstar()
    {
        const QString folder = Folder(QStringLiteral("资料"));
        const QString file = File(QStringLiteral("a.txt"), folder);
        FileSystemUI &page = Page();
        CFileView *view = Open(page, folder);
        QVERIFY(view);
        Select(view, {file});
        page.OnToolSelected(5);
        // Edit() passes back what the lambda returns, so the state is read inside it on every
        // retry. The fake keys its entries by number, hence the conversion of the id string.
        QTRY_VERIFY_WITH_TIMEOUT(m_api->Service().Edit([&](FakeState &state) {
            return state.Entry(file.toLongLong())->fields.value("ism").toString() == "1";
        }),
                                 kWait);
        // The bar now offers unstar for the rest of that selection.
        Select(view, {file});
        page.GetCommandBar()->SetStarState(1);
        page.OnToolSelected(6);
        QTRY_VERIFY_WITH_TIMEOUT(m_api->Service().Edit([&](FakeState &state) {
            // Compared with "not 1", so a cleared field and a removed one both count as unstarred.
            return state.Entry(file.toLongLong())->fields.value("ism").toString() != "1";
        }),
                                 kWait);
    }

    void cloudDownloadEntry_data()
    {
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("toast");
        QTest::newRow("added") << true << "添加云下载成功！";
        QTest::newRow("cancelled") << false << "";
    }

    // linkTaskAdded is the answer the window gives when asked for a link task. The window is asked
    // once in both rows, and only a positive answer brings the toast.
    void cloudDownloadEntry()
    {
        QFETCH(bool, added);
        QFETCH(QString, toast);
        FileSystemUI &page = Page();
        m_window->linkTaskAdded = added;
        // Emits the upload menu's signal directly, so the menu never has to open.
        emit page.GetUploadMenu()->triggered(51);
        QCOMPARE(m_window->calls, QStringList{"link task"});
        QCOMPARE(ToastText(page), toast);
    }

    void shortcutFolders_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<QStringList>("shortcutsAfter");
        QTest::newRow("set as shortcut folders") << true << QStringList{"常用", "其他"};
        QTest::newRow("removed from them") << false << QStringList();
    }

    // One method serves both directions: SetFolderShortcut(true) adds the ticked folders and false
    // removes them, with the same toast either way.
    void shortcutFolders()
    {
        QFETCH(bool, add);
        QFETCH(QStringList, shortcutsAfter);
        const QString first = Folder(QStringLiteral("常用"));
        const QString second = Folder(QStringLiteral("其他"));
        // The removal row needs shortcuts to remove. They go into the account before Page() so
        // that the page's own fetch of the shortcut folders finds them.
        if (!add) {
            m_api->Service().Edit([&](FakeState &state) {
                state.Record(FakeApi::kUserId).shortcuts
                    = {{first.toLongLong(), 1}, {second.toLongLong(), 2}};
            });
        }
        FileSystemUI &page = Page();
        CFileView *view = page.GetCurrentView();
        // Both folders lie in the top folder, whose rows arrive after the page is built, so
        // selecting at once could miss them.
        QTRY_VERIFY_WITH_TIMEOUT(view->GetItemById(second), kWait);
        Select(view, {first, second});
        page.SetFolderShortcut(add);
        QCOMPARE(ToastText(page), QStringLiteral("设置成功"));
        QStringList names;
        for (const ShortcutInfo &shortcut : *Center()->GetShortcuts())
            names.append(shortcut.name);
        // The order counts: the center must list the folders in the order they were ticked, first
        // and then second.
        QCOMPARE(names, shortcutsAfter);
    }

    void rightClickOpensTheMenuOnRowsOnly_data()
    {
        QTest::addColumn<bool>("onRow");
        QTest::newRow("on a row") << true;
        QTest::newRow("on empty space") << false;
    }

    void rightClickOpensTheMenuOnRowsOnly()
    {
        QFETCH(bool, onRow);
        const QString folder = Folder(QStringLiteral("资料"));
        const QString file = File(QStringLiteral("a.txt"), folder);
        FileSystemUI &page = Page();
        CFileView *view = Open(page, folder);
        QVERIFY(view);
        // The file is ticked in both rows, so when no menu opens it is because of the position and
        // not for want of a selection.
        Select(view, {file});
        auto *list = view->findChild<QListWidget *>();
        QVERIFY(list && view->GetItemById(file));
        const QRect row = list->visualItemRect(view->GetItemById(file)->GetListItem());
        // The signal carries a point in the view's own coordinates, while the row's rectangle is
        // in those of the list's viewport, so the centre goes through global coordinates. The
        // other point lies 40 pixels above the view's bottom edge, well below the folder's single
        // row.
        const QPoint at = onRow ? view->mapFromGlobal(list->viewport()->mapToGlobal(row.center()))
                                : QPoint(20, view->height() - 40);
        QStringList entries;
        // The menu runs its own event loop, so the call that opens it does not return until the
        // menu is closed. This timer looks for an open popup every 20 ms, copies its entries and
        // closes it. It must be started before the signal is sent, or the test would hang.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                entries = EntryTexts(menu);
                menu->close();
            }
        });
        closer.start(20);
        QMetaObject::invokeMethod(view, "customContextMenuRequested", Q_ARG(QPoint, at));
        // The entries are filled only if a menu was found, so an empty list stands for no menu.
        QCOMPARE(entries.isEmpty(), !onRow);
        if (onRow)
            QCOMPARE(entries.first(), QStringLiteral("打开"));
    }

    // The limit is inclusive: 1000 passes without a toast and 1001 is refused. The kind picks the
    // wording, 0 for moving and 1 for copying.
    void selectionLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("toast");
        QTest::newRow("1000 to move") << 1000 << 0 << true << "";
        QTest::newRow("1001 to move") << 1001 << 0 << false << "移动文件(夹)个数不能超过1000";
        QTest::newRow("1001 to copy") << 1001 << 1 << false << "复制文件(夹)个数不能超过1000";
    }

    void selectionLimit()
    {
        QFETCH(int, count);
        QFETCH(int, kind);
        QFETCH(bool, passes);
        QFETCH(QString, toast);
        // The folder is filled in the local store, without creating a thousand entries in the fake
        // drive. For a count of 1001 the ids run from 5000 to 6000 and the names from f0.txt to
        // f1000.txt.
        LocalFolder folder(QStringLiteral("901"));
        for (int i = 0; i < count; ++i)
            folder.AddFile(QString::number(5000 + i), QStringLiteral("f%1.txt").arg(i));
        folder.Put();
        FileSystemUI &page = Page();
        CFileView *view = page.GetCurrentView();
        view->SetNavPosition(QStringLiteral("901"), 0, true, QString(), QString(), 0);
        view->SelectAll(true, true);
        CFileView *checked = nullptr;
        QStringList ids;
        QCOMPARE(page.CheckSelection(kind, &checked, &ids), passes);
        // The ids are filled in even when the check refuses, so callers must go by the returned
        // bool and not by whether the list is empty.
        QCOMPARE(ids.size(), count);
        QCOMPARE(ToastText(page), toast);
    }

    // A cut is used up by its first paste, so the second one does nothing and the source ends
    // empty. A copy can be pasted again, which leaves the source as it was and two files in the
    // target.
    void pasteTwice_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QStringList>("inSource");
        QTest::addColumn<int>("copiesInTarget");
        QTest::newRow("cut pastes once") << true << QStringList() << 1;
        QTest::newRow("copy pastes again") << false << QStringList{"计划.txt"} << 2;
    }

    void pasteTwice()
    {
        QFETCH(bool, cut);
        QFETCH(QStringList, inSource);
        QFETCH(int, copiesInTarget);
        const QString source = Folder(QStringLiteral("来源"));
        const QString target = Folder(QStringLiteral("目标"));
        const QString file = File(QStringLiteral("计划.txt"), source);
        FileSystemUI &page = Page();
        CFileView *view = Open(page, source);
        QVERIFY(view);
        Select(view, {file});
        if (cut)
            page.CutSelected();
        else
            page.CopySelected();
        // The clipboard keeps ids, not names, which is why the paste still works after the page
        // has moved to another folder.
        QCOMPARE(page.GetOperations()->GetClipboardIds(), QStringList{file});
        QVERIFY(Open(page, target));
        // Pasted twice in a row with no wait between, and the drive is checked right after, so
        // each paste must have reached the fake by the time it returns.
        page.PasteFiles();
        page.PasteFiles();
        // The expected list repeats the same name: a second copy is not renamed.
        QStringList copies;
        for (int i = 0; i < copiesInTarget; ++i)
            copies.append(QStringLiteral("计划.txt"));
        QCOMPARE(DriveNames(target), copies);
        QCOMPARE(DriveNames(source), inSource);
        // The clipboard is empty after a cut and still holds the file after a copy.
        QCOMPARE(page.GetOperations()->GetClipboardIds().isEmpty(), cut);
        QCOMPARE(ModelRequest().cid, target);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetCurrentView(), target), kWait);
        // The second paste's refresh can arrive after the first one's.
        QTRY_COMPARE_WITH_TIMEOUT(
            page.GetCurrentView()->GetFolder().GetChildren().size(), copiesInTarget, kWait);
    }

    void shareCheck_data()
    {
        QTest::addColumn<int>("shareErrno");
        QTest::addColumn<bool>("confirmShown");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused") << 4100014 << false << "文件含违规内容，不能分享";
        QTest::newRow("allowed") << 0 << true << "";
    }

    void shareCheck()
    {
        QFETCH(int, shareErrno);
        QFETCH(bool, confirmShown);
        QFETCH(QString, toast);
        const QString folder = Folder(QStringLiteral("资料"));
        // The fake answers the pre-check from the file's share_errno field, where 0 lets the share
        // go on.
        const QString file = File(QStringLiteral("a.txt"), folder, {{"share_errno", shareErrno}});
        m_api->Service().Edit(
            [](FakeState &state) { state.Record(FakeApi::kUserId).shareAgreementAccepted = true; });
        ShareDialogs::ForgetAgreementForTest();
        FileSystemUI &page = Page();
        CFileView *view = Open(page, folder);
        QVERIFY(view);
        Select(view, {file});
        bool shown = false;
        QString text;
        // Installed for both rows, so that a confirmation box appearing for the refused file would
        // be noticed through the flag. Rejecting it ends the command without a share.
        const auto watch = WatchModal<MyMessageBox>([&](MyMessageBox *box) {
            shown = true;
            text = LabelTexts(box);
            box->reject();
        });
        page.ShareSelected();
        QCOMPARE(shown, confirmShown);
        QCOMPARE(ToastText(page), toast);
        if (confirmShown)
            QVERIFY(text.contains(QStringLiteral("确定分享文件吗？")));
        // A refused pre-check ends the command before the agreement is looked up.
        QCOMPARE(m_api->RequestsTo("GET", "/pc/user/allow_protocol").size(), confirmShown ? 1 : 0);
    }

    // With two pending answers the third poll finds the export ready. With ten, polling stops at
    // the fifth, well before the export would have been done.
    void exportPolls_data()
    {
        QTest::addColumn<int>("pendingPolls");
        QTest::addColumn<int>("polls");
        QTest::addColumn<bool>("opened");
        QTest::newRow("ready at the third poll") << 2 << 3 << true;
        QTest::newRow("given up after five") << 10 << 5 << false;
    }

    void exportPolls()
    {
        QFETCH(int, pendingPolls);
        QFETCH(int, polls);
        QFETCH(bool, opened);
        const QString folder = Folder(QStringLiteral("项目"));
        Folder(QStringLiteral("子目录"), folder);
        FileSystemUI &page = Page();
        CFileView *view = page.GetCurrentView();
        QTRY_VERIFY_WITH_TIMEOUT(view->GetItemById(folder), kWait);
        Select(view, {folder});
        page.ExportDirTree();
        QVERIFY(page.GetOperations()->IsExportPolling());
        QVERIFY(page.GetProgressTip()->isVisible());
        // The export job exists only after ExportDirTree() has asked for it, so the number of
        // pending answers can be set no earlier than here.
        m_api->Service().Edit([&](FakeState &state) {
            for (FakeExport &job : state.Record(FakeApi::kUserId).exports)
                job.pendingPolls = pendingPolls;
        });
        int made = 0;
        // Calls PollExport() by hand instead of waiting for the polling interval. The cap of ten
        // keeps the loop finite: if polling never gave up, made would reach 10 and the comparison
        // with 5 would fail.
        while (page.GetOperations()->IsExportPolling() && made < 10) {
            page.GetOperations()->PollExport();
            ++made;
        }
        QCOMPARE(made, polls);
        // The poll counter returns to 0 on success and on giving up alike, so the next export
        // starts with its full number of tries.
        QCOMPARE(page.GetOperations()->GetExportPolls(), 0);
        if (opened) {
            // The document viewer started and got the exported tree's record.
            QTRY_COMPARE_WITH_TIMEOUT(m_window->calls.size(), 1, kWait);
            QVERIFY(m_window->calls.first().startsWith(QStringLiteral("document ")));
            // The tree file shows in the top folder without a refresh.
            const QString treeFile = m_window->calls.first().section(QLatin1Char(' '), 1, 1);
            QTRY_VERIFY_WITH_TIMEOUT(view->GetItemById(treeFile), kWait);
            const CompanionInfo &info = CompanionInfoOf(CompanionProgram::DocViewer);
            // The viewer is told to quit, and the wait lasts until the requester no longer counts
            // it as running, so it is not left over for the tests that follow.
            FakeCompanionFiles::Quit(CompanionProgram::DocViewer);
            QTRY_VERIFY_WITH_TIMEOUT(!Requester::GetInstance()->IsAppRunning(
                                         QLatin1String(info.name), QLatin1String(info.appId)),
                                     kWait);
        }
        // After giving up, nothing may have been opened. After success there must still be just
        // the one call, even after the waits above.
        QCOMPARE(m_window->calls.size(), opened ? 1 : 0);
    }

    // Hidden mode comes on only in the last row. Without a key the user gets a notice, and a wrong
    // key leaves the mode off.
    void hiddenMode_data()
    {
        QTest::addColumn<QString>("accountKey");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("hiddenAfter");
        QTest::newRow("no key set") << ""
                                    << "" << 0;
        QTest::newRow("a wrong key") << "2468"
                                     << "1357" << 0;
        QTest::newRow("the right key") << "2468"
                                       << "2468" << 1;
    }

    void hiddenMode()
    {
        QFETCH(QString, accountKey);
        QFETCH(QString, typed);
        QFETCH(int, hiddenAfter);
        QVERIFY(m_api->ServeTls({ServiceHosts::Host(ServiceHosts::kPassport)}));
        m_api->Service().Edit(
            [&](FakeState &state) { state.Record(FakeApi::kUserId).securityKey = accountKey; });
        // The folder listings are not what this is about.
        FileSystemUI &page = Page(false);
        // The first value tells whether a security key is set and the second whether hidden mode
        // is on. It must agree with the key given to the account above.
        Center()->SetHiddenState(accountKey.isEmpty() ? "0" : "1", 0);
        QString noticeText;
        const auto notice = WatchModal<MyMessageBox>([&](MyMessageBox *box) {
            noticeText = LabelTexts(box);
            box->reject();
        });
        // Types the row's key into the verification dialog and accepts it. Both watchers are
        // installed before ToggleHiddenMode(), whose dialogs are modal.
        const auto verify = WatchModal<SafeVerifyWnd>([&](SafeVerifyWnd *dialog) {
            DialogTest::Child<QLineEdit>(dialog, "oldlineEdit")->setText(typed);
            dialog->accept();
        });
        page.ToggleHiddenMode();
        QString flag;
        // Starts at -1, so a state that GetHiddenState() failed to fill in cannot pass for 0.
        int hidden = -1;
        Center()->GetHiddenState(&flag, &hidden);
        QCOMPARE(hidden, hiddenAfter);
        if (accountKey.isEmpty())
            QVERIFY(noticeText.contains(QStringLiteral("您还没有设置安全密钥")));
        // The rows that never entered hidden mode have nothing to leave, and a second toggle would
        // only ask for the key again.
        if (hiddenAfter == 0)
            return;
        // And off again, without the key.
        page.ToggleHiddenMode();
        Center()->GetHiddenState(&flag, &hidden);
        QCOMPARE(hidden, 0);
    }
};

// Supplies the program's entry point for the class. The moc file is included after it because a
// class with Q_OBJECT defined in a .cpp file needs its generated code in the same file.
VYN_TEST_MAIN(TestFilesPageCommands)
#include "tst_filespagecommands.moc"
