// The video player's window in the test's process: the records from the fake
// main client and every reply, the keys and commands, the file dialogs and
// the subtitle overlay.
#include "PlayerWindowSuite.h"
#include "testing/support/TestMain.h"

using namespace PlayerWindowTests;

// Drives one player window through its outside edges: list records sent by the fake main client,
// key presses, menu commands, file dialogs and the subtitle overlay. A record goes in through
// m_main, the window stores what it took in m_hub, and its answers come back as m_main's replies.
// These objects carry state from one case to the next, so cases note the reply or exit count first
// and compare against it afterwards. Qt Test runs the slots in the order they are declared, and a
// slot ending in _data supplies the rows that the slot of the same name fetches.
class TestPlayerWindow : public Suite
{
    Q_OBJECT

private slots:
    // The age of a stored reply follows the injected clock.
    void storedReplyExpiresAfter1799Seconds_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("used");
        // The two rows sit on either side of the limit: a reply 1799 s old may still be played
        // from, one 1800 s old may not.
        QTest::newRow("1799 s is used") << 1799 << true;
        QTest::newRow("1800 s is dropped") << 1800 << false;
    }

    // Stores a reply at a fixed time, moves the clock on by the row's age and lets CheckPlay
    // decide. A usable reply makes the file the handled one and stays stored; a stale one leaves
    // the file unhandled and its stored data empty.
    void storedReplyExpiresAfter1799Seconds()
    {
        QFETCH(int, age);
        QFETCH(bool, used);
        const qint64 start = 1700000000000;
        std::atomic<qint64> now{start};
        // The source reads the local variable by reference, so it must be taken out again before
        // this function returns.
        Clock::SetSourceForTest([&now] { return now.load(); });
        player::CDirNode list;
        list.SetId(QStringLiteral("aged"));
        player::CFileNode file;
        file.SetId(QStringLiteral("old"));
        list.AddChild(&file);
        m_hub->SetPlayList(list);
        m_hub->SetPlayData(QStringLiteral("old"), QStringLiteral("sealed reply"));
        m_hub->SetCurrentFileId(QStringLiteral("old"));
        // With the handled file forgotten, a match further down can only come from the CheckPlay
        // below.
        m_window->ResetHandledFile();
        // The clock counts milliseconds and the row counts seconds: 1799 becomes 1,799,000 ms
        // added to the start.
        now += qint64(age) * 1000;
        m_window->CheckPlay();
        // Restored ahead of the comparisons, because a failing QCOMPARE returns at once and would
        // leave the clock reading a dead variable.
        Clock::SetSourceForTest({});
        QString data;
        qint64 at = 0;
        m_hub->GetPlayData(QStringLiteral("old"), &data, &at);
        QCOMPARE(m_window->HandledFileId() == QStringLiteral("old"), used);
        QCOMPARE(data.isEmpty(), !used);
        // Takes the made-up id out of the hub so that later cases do not start with it as the
        // current file.
        m_hub->SetCurrentFileId(QString());
    }

    // Written in pieces, a record is still taken once; the reply carries its fields.
    void recordInChunksIsHandledOnce()
    {
        m_main->SetChunking({100000, 7});
        SendList(Header(QStringLiteral("f1"), QStringLiteral("v1")), Entries(3, "f1"));
        // Back to the default before any check can fail and return, so later cases send their
        // records in the ordinary way.
        m_main->SetChunking({});
        // Reading the last reply straight away relies on SendList returning only after the window
        // has answered.
        const SubAppInfo reply = m_main->Replies().last();
        QCOMPARE(reply.command, int(CMD_READ_COMPLETED));
        QCOMPARE(reply.textA, QStringLiteral("f1"));
        QCOMPARE(reply.textB, QString());
        QCOMPARE(reply.taskCount, 0);
        QCOMPARE(reply.senderId, QString::fromLatin1(AppIds::kPlayer));
        QCOMPARE(ChildCount(), 3);
        // The header's second argument becomes the current file and its first the folder, which is
        // also what the reply names in textA.
        QCOMPARE(m_hub->GetCurrentFileId(), QStringLiteral("v1"));
        QCOMPARE(m_hub->GetFolderId(), QStringLiteral("f1"));
        QVERIFY(m_hub->GetUserAgent().endsWith(QStringLiteral("VynDesktop/36.0.0")));
    }

    // 1500 entries come in two chunks, one read-completed each; the second appends.
    void secondChunkAppendsWithoutRestarting()
    {
        // Both counters run on through the whole suite, so only the differences from here say
        // anything about this list.
        const int before = m_main->Replies().size();
        const int sent = m_main->ListRecordsSent();
        SendList(Header(QStringLiteral("f2"), QStringLiteral("v0")), Entries(1500, "f2"));
        QCOMPARE(m_main->ListRecordsSent() - sent, 2);
        QCOMPARE(m_main->Replies().size() - before, 2);
        for (int i = before; i < m_main->Replies().size(); ++i) {
            QCOMPARE(m_main->Replies().at(i).command, int(CMD_READ_COMPLETED));
            QCOMPARE(m_main->Replies().at(i).textA, QStringLiteral("f2"));
        }
        QCOMPARE(ChildCount(), 1500);
        // The current file is still the one the header named, so the appended chunk did not move
        // playback elsewhere.
        QCOMPARE(m_hub->GetCurrentFileId(), QStringLiteral("v0"));
    }

    // A continuation is merged only into the list it belongs to. One for another folder still gets
    // its read-completed reply, naming its own folder, while the list on show keeps its id and its
    // two entries.
    void otherFoldersLateChunkIsAnsweredNotMerged()
    {
        SendList(Header(QStringLiteral("f3"), QStringLiteral("v0")), Entries(2, "f3"));
        PlayerListInfo late = Header(QStringLiteral("f9"), QStringLiteral("x"));
        // Zero marks the record as a continuation. As a first chunk it would be a new list and
        // could rightly replace f3.
        late.firstChunk = 0;
        late.entries = Entries(4, "f9");
        // Counted before sending: NextReply takes this number to find the first reply that comes
        // after it.
        const int before = m_main->Replies().size();
        m_main->SendRaw(late.Encode());
        const SubAppInfo reply = NextReply(before);
        QCOMPARE(reply.command, int(CMD_READ_COMPLETED));
        QCOMPARE(reply.textA, QStringLiteral("f9"));
        QCOMPARE(m_hub->GetPlayListId(), QStringLiteral("f3"));
        QCOMPARE(ChildCount(), 2);
    }

    void uploadSuccessTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        // The text travels in the field that otherwise holds the file id. Only an id after the @
        // counts as success; the bare word and an empty id both give the failure tip.
        QTest::newRow("with a subtitle id")
            << QStringLiteral("UPLOADSUCCESS@s77") << QStringLiteral("字幕文件上传并加载成功");
        QTest::newRow("alone") << QStringLiteral("UPLOADSUCCESS")
                               << QStringLiteral("字幕文件上传失败");
        QTest::newRow("a stopped upload's empty id")
            << QStringLiteral("UPLOADSUCCESS@") << QStringLiteral("字幕文件上传失败");
    }

    // Such a record is a notice and not a list: it shows a tip, gets no reply and leaves the
    // current playlist alone.
    void uploadSuccessTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, tip);
        // Two rows expect the same failure tip. Without hiding it first, the tip left by the
        // second row could satisfy the third.
        m_window->OnHideTips();
        const QString listId = m_hub->GetPlayListId();
        const int before = m_main->Replies().size();
        // Starts recording before the record is sent, so a tip that is soon replaced by another is
        // still seen.
        ShownTexts shown(m_window->Tips());
        PlayerListInfo record = Header(QStringLiteral("f3"), text);
        m_main->SendRaw(record.Encode());
        // A late network tip of an earlier case may show first on a busy machine.
        const QString expected = QStringLiteral("    ") + tip;
        // Accepts the tip either from the recorded texts or as the one visible now, so it does not
        // matter which other tips come before or after it.
        QTRY_VERIFY_WITH_TIMEOUT(
            shown.texts.contains(expected)
                || (m_window->Tips()->isVisible() && m_window->Tips()->text() == expected),
            kWaitMs);
        // Gives an unwanted reply time to arrive; without the wait the unchanged count below would
        // prove little.
        QTest::qWait(200);
        QCOMPARE(m_main->Replies().size(), before);
        QCOMPARE(m_hub->GetPlayListId(), listId);
    }

    // EXITAPPEAL stands where a file id would. The window asks to end exactly once and sends no
    // reply.
    void exitAnywhereInTheFieldEnds()
    {
        const int exits = m_exits;
        const int before = m_main->Replies().size();
        m_main->SendRaw(Header(QStringLiteral("f3"), QStringLiteral("EXITAPPEAL")).Encode());
        QTRY_COMPARE_WITH_TIMEOUT(m_exits, exits + 1, kWaitMs);
        QCOMPARE(m_main->Replies().size(), before);
    }

    // A record without a user id is ignored without an answer, and the stream stays readable for
    // the record behind it.
    void emptyUserIdIsDropped()
    {
        PlayerListInfo record = Header(QStringLiteral("f4"), QStringLiteral("v0"));
        record.userId.clear();
        record.entries = Entries(1, "f4");
        const int before = m_main->Replies().size();
        m_main->SendRaw(record.Encode());
        // The next whole record is still taken.
        m_main->SendRaw(Header(QStringLiteral("f5"), QStringLiteral("v0")).Encode());
        // Had the f4 record been answered, its reply would come first and carry f4 here.
        const SubAppInfo reply = NextReply(before);
        QCOMPARE(reply.textA, QStringLiteral("f5"));
        QCOMPARE(m_main->Replies().size(), before + 1);
    }

    // Pins the command, text fields and task count of the messages the window sends by itself. The
    // list sent first supplies the folder id f6 that the download and subtitle messages carry.
    void repliesCarryTheirFields()
    {
        SendList(Header(QStringLiteral("f6"), QStringLiteral("v0")), Entries(1, "f6"));
        int before = m_main->Replies().size();
        m_window->SendActivate();
        SubAppInfo reply = NextReply(before);
        QCOMPARE(reply.command, int(CMD_ACTIVATE));
        QCOMPARE(reply.textA, QStringLiteral("0"));
        QCOMPARE(reply.taskCount, 0);
        // The count is taken anew before every send, otherwise NextReply could hand back the
        // previous message.
        before = m_main->Replies().size();
        m_window->SendDownload(QStringLiteral("v0"));
        reply = NextReply(before);
        QCOMPARE(reply.command, int(CMD_DOWNLOAD));
        QCOMPARE(reply.textA, QStringLiteral("f6"));
        QCOMPARE(reply.textB, QStringLiteral("v0"));
        QCOMPARE(reply.taskCount, 1);
        before = m_main->Replies().size();
        m_window->SendSelectSubtitle();
        reply = NextReply(before);
        QCOMPARE(reply.command, int(CMD_SELECT_SUBTITLE));
        QCOMPARE(reply.textA, QStringLiteral("f6"));
        QCOMPARE(reply.taskCount, 1);
        before = m_main->Replies().size();
        // The argument is appended to the address as it is, so it has to bring its own leading
        // ampersand.
        m_window->OpenAppealPage(QStringLiteral("&id=u1"));
        reply = NextReply(before);
        QCOMPARE(reply.command, int(CMD_OPEN_URL));
        QCOMPARE(reply.textA, QStringLiteral("player"));
        QVERIFY2(reply.textB.endsWith(
                     QStringLiteral("/?ct=public_share&ac=appeal&showType=preview&id=u1")),
                 qPrintable(reply.textB));
        QCOMPARE(reply.senderId, QString::fromLatin1(AppIds::kPlayer));
    }

    // The entry's parent is its list's folder, or the service's answer for it.
    void uploadSubtitleNamesTheParentFolder()
    {
        const qint64 folder = m_api.AddFolder(QStringLiteral("字幕"));
        const qint64 id = m_api.AddFile(QStringLiteral("片.mp4"), "video", folder);
        // Only the name and the id are filled in, so the entry itself does not say which folder
        // the file lies in.
        PlayerFileInfo entry{
            QStringLiteral("片.mp4"), QString::number(id), QString(), QString(), QString()};
        SendList(Header(QStringLiteral("f7"), entry.fileId), {entry});
        const int before = m_main->Replies().size();
        m_window->SendUploadSubtitle(QStringLiteral("/home/u/片.srt"));
        const SubAppInfo reply = NextReply(before);
        QCOMPARE(reply.command, int(CMD_UPLOAD_FILES));
        // The expected folder is the one the fake service keeps the file under, not the f7 of the
        // list's header.
        QCOMPARE(reply.textA, QString::number(folder));
        QCOMPARE(reply.textB, QStringLiteral("/home/u/片.srt"));
        QCOMPARE(reply.taskCount, 1);
    }

    // A security check (911) or an ended sign-in in any reply is relayed, and the player closes.
    void accountNoticesAreRelayedAndClose_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("text");
        // The address inside the reply's data is what the main client must receive as textB; the
        // sign-in row has no address and expects an empty text.
        QTest::newRow("911") << QByteArray(
            "{\"state\":false,\"code\":911,\"data\":{\"url\":\"https://v.example/check\"}}")
                             << int(CMD_USER_ABNORMAL) << QStringLiteral("https://v.example/check");
        QTest::newRow("logout") << QByteArray(
            "{\"state\":false,\"errNo\":990001,\"error\":\"请重新登录\"}")
                                << int(CMD_LOGOUT) << QString();
    }

    // Any request will do to bring the notice in, so the case clears the play history and lets the
    // fake answer with the row's body. The window must pass it on once and then ask to exit.
    void accountNoticesAreRelayedAndClose()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, command);
        QFETCH(QString, text);
        // A route the window never asks by itself: the answer stays for the whole run.
        m_api.Answer(QStringLiteral("POST"), "/pc/history/clean", body);
        const int before = m_main->Replies().size();
        const int exits = m_exits;
        player::Requester::GetInstance()->ClearPlayHistory();
        const SubAppInfo reply = NextReply(before);
        QCOMPARE(reply.command, command);
        QCOMPARE(reply.textA, QStringLiteral("player"));
        QCOMPARE(reply.textB, text);
        QTRY_VERIFY_WITH_TIMEOUT(m_exits > exits, kWaitMs);
        // Waits for a possible second message, so that the count below shows the notice was
        // relayed once only.
        QTest::qWait(400);
        QCOMPARE(m_main->Replies().size(), before + 1);
    }

    void keysAndCommands_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("seek");
        QTest::newRow("Right") << int(Qt::Key_Right) << int(Qt::NoModifier) << "Seek 110";
        QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << "Seek 280";
        QTest::newRow("Left") << int(Qt::Key_Left) << int(Qt::NoModifier) << "Seek 90";
        // The rows start at 100 s of a 600 s file. A plain arrow moves by 10 s, giving 110 or 90;
        // with Ctrl it moves by 180 s, giving 280 to the right, while 100 - 180 = -80 is held at
        // 0.
        QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << int(Qt::ControlModifier) << "Seek 0";
        QTest::newRow("Shift+Right is plain")
            << int(Qt::Key_Right) << int(Qt::ShiftModifier) << "Seek 110";
    }

    // Swaps the real media for a fake that records its calls, sends the key to the window and
    // looks for the seek among those calls.
    void keysAndCommands()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, seek);
        // Declared first, so the window's own media comes back after the fake is gone.
        const auto restore = qScopeGuard([] { player::InstallPlayerHooks(); });
        FakeMedia media;
        media.state = FakeMedia::Playing;
        media.position = 100;
        media.duration = 600;
        m_window->activateWindow();
        QTest::keyClick(m_window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY2(media.calls.contains(seek), qPrintable(media.calls.join(',')));
    }

    // Muting sets the volume to 0 but remembers the old one: 70 goes to 0 and the second press
    // brings 70 back, with a tip for either change.
    void muteKeyTogglesTheVolume()
    {
        m_hub->SetVolume(70);
        QTest::keyClick(m_window, Qt::Key_M);
        QCOMPARE(m_hub->GetVolume(), 0);
        QCOMPARE(m_window->Tips()->text(), QStringLiteral("    静音"));
        QTest::keyClick(m_window, Qt::Key_M);
        QCOMPARE(m_hub->GetVolume(), 70);
        QCOMPARE(m_window->Tips()->text(), QStringLiteral("    音量:70"));
    }

    void sideBarCommandExpandsAndCollapses()
    {
        const bool expanded = m_window->SiderBar()->IsExpanded();
        m_window->onMenuCommand(16);
        QCOMPARE(m_window->SiderBar()->IsExpanded(), !expanded);
        // The second command also puts the bar back as it was found, whichever state that was.
        m_window->onMenuCommand(16);
        QCOMPARE(m_window->SiderBar()->IsExpanded(), expanded);
    }

    // In full screen the bottom bar stays while any of its menus or pop-ups is
    // open or its slider is held, wherever the pointer goes; once that is
    // over it hides like any other time. The pop-ups open as the pointer and
    // the buttons open them, over a file that has definitions and tracks.
    void fullScreenBarStaysWhileInUse_data()
    {
        QTest::addColumn<QString>("use");
        QTest::newRow("speed menu") << "speed";
        QTest::newRow("subtitle menu") << "subtitle";
        QTest::newRow("definition menu") << "definition";
        QTest::newRow("volume pop-up") << "volume";
        QTest::newRow("audio-track pop-up") << "track";
        QTest::newRow("slider held") << "slider";
    }

    // Goes into full screen with the pointer over the bar, puts the bar to the row's use, moves
    // the pointer away and checks that it stays. Then the use ends and the next check must hide
    // it.
    void fullScreenBarStaysWhileInUse()
    {
        QFETCH(QString, use);
        player::CBottomBar *bar = m_window->BottomBar();
        player::MySlider *slider = bar->Slider();
        // A file with tracks that plays: its length gives the slider a range.
        if (m_window->GetAudioTracks().isEmpty() || slider->maximum() == slider->minimum()) {
            // Needed only when no suitable file is loaded; later rows can go on with the file an
            // earlier row opened.
            const QByteArray clip = TestFiles::Read(TestClips::Path(TestClips::H264Aac));
            const qint64 folder = m_api.AddFolder(QStringLiteral("全屏"));
            const PlayerFileInfo file
                = AddVideo(folder, QStringLiteral("全屏.mp4"), TwoDefinitions(clip));
            QCOMPARE(Play(file), file.fileId);
            // The range appears only once the length is known, some time after the file has been
            // accepted.
            QTRY_VERIFY_WITH_TIMEOUT(slider->maximum() > slider->minimum(), kWaitMs);
        }
        m_window->ToggleFullScreen();
        QVERIFY(m_window->isFullScreen());
        const QPoint overBar(m_window->width() / 2, m_window->height() - 30);
        const QPoint middle
            = m_window->mapToGlobal(QPoint(m_window->width() / 2, m_window->height() / 2));
        QCursor::setPos(m_window->mapToGlobal(overBar));
        // The check that shows or hides the bars is called directly, so the result does not depend
        // on when it would next run by itself.
        m_window->FullScreenBars();
        QVERIFY(bar->isVisible());

        // Away from the bar while it is in use, and when a reopen lays the
        // window out again: it stays.
        const auto stays = [&](QPoint pointer) {
            // Runs the hide check first and the new layout second, since either could take the bar
            // away. Being visible is not enough: the bar must also report that it is in use.
            QCursor::setPos(pointer);
            m_window->FullScreenBars();
            m_window->LayoutChildren(false);
            return bar->isVisible() && bar->IsBusy();
        };
        // Starts as false so that a menu that never opens fails the case instead of passing
        // unnoticed.
        bool stayed = false;
        if (use == "volume" || use == "track") {
            const bool volume = use == "volume";
            QWidget *button = bar->GetButton(volume ? player::CBottomBar::Volume
                                                    : player::CBottomBar::AudioTrack);
            // Asked for afresh on every use, because the bar may have no pop-up before it opens or
            // after it closes.
            const auto popup = [&]() -> QWidget * {
                return volume ? static_cast<QWidget *>(bar->VolumePopup())
                              : static_cast<QWidget *>(bar->AudioTrackPopup());
            };
            QVERIFY(button->isVisible());
            // Hovering is enough to open these two; no click is sent.
            QCursor::setPos(button->mapToGlobal(button->rect().center()));
            QTRY_VERIFY_WITH_TIMEOUT(popup() && popup()->isVisible(), kWaitMs);
            // The pop-up lies above the bar's zone.
            const QRect shown = popup()->geometry();
            // The pointer rests on the pop-up itself here, since moving it to the middle of the
            // window would close what is being tested.
            stayed = stays(shown.center());
            QVERIFY(popup() && popup()->isVisible());
            // Leaving the pop-up must close it, and the case waits for that, as the bar counts as
            // busy until then.
            QCursor::setPos(middle);
            QTRY_VERIFY_WITH_TIMEOUT(!popup() || !popup()->isVisible(), kWaitMs);
        } else if (use == "slider") {
            // At the start the handle is at the left end, wherever the file plays.
            slider->setValue(slider->minimum());
            // With the value at its minimum, a point 5 pixels from the left edge at half height
            // lies on the handle, so the press grabs it.
            const QPoint handle(5, slider->height() / 2);
            QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, handle);
            QVERIFY(bar->IsSliderDown());
            stayed = stays(middle);
            // The result was kept in a variable, so the button is released before the verdict is
            // checked.
            QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, handle);
            QCursor::setPos(middle);
        } else {
            const QMap<QString, player::CBottomBar::Button> buttons{
                {"speed", player::CBottomBar::Speed},
                {"subtitle", player::CBottomBar::Subtitle},
                {"definition", player::CBottomBar::Definition}};
            // Queued before the click, because the click does not return while the menu is open.
            // The callback runs inside the menu's own loop, and its references stay valid since
            // this function is still waiting there.
            QTimer::singleShot(0, this, [&] {
                QWidget *menu = QApplication::activePopupWidget();
                stayed = menu && menu->isVisible() && stays(middle);
                // Closing the menu is what lets the blocked click return.
                if (menu)
                    menu->close();
            });
            // The menu runs in a loop of its own until it closes.
            QTest::mouseClick(bar->GetButton(buttons.value(use)), Qt::LeftButton);
        }
        QVERIFY(stayed);
        // In every branch the use has ended and the pointer is in the middle of the window, so
        // nothing is left to keep the bar up.
        QVERIFY(!bar->IsBusy());
        m_window->FullScreenBars();
        QVERIFY(bar->isHidden());
        // Leaves full screen, so that the next row's toggle enters it again and does not leave it.
        m_window->ToggleFullScreen();
        QVERIFY(!m_window->isFullScreen());
    }

    // Both file dialogs, opened as the user opens them: each lists the files
    // its filter names, whatever the case of their extension, and no other;
    // and its text stands out from its background.
    void fileDialogsListTheirFilesReadably_data()
    {
        QTest::addColumn<bool>("subtitles");
        QTest::addColumn<QStringList>("choosable");
        // The upper-case MKV and ASS show that the filters ignore case. The names are compared as
        // an ordered list, so they stand in the order the dialog is read.
        QTest::newRow("打开本地文件 (L)") << false << QStringList{"clip.MKV", "clip.mp4"};
        QTest::newRow("上传本地字幕") << true << QStringList{"a.srt", "b.ASS"};
    }

    // Both dialogs look at the same folder of five files, and each must offer its own two and
    // leave out the other three.
    void fileDialogsListTheirFilesReadably()
    {
        QFETCH(bool, subtitles);
        QFETCH(QStringList, choosable);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const char *name : {"clip.mp4", "clip.MKV", "notes.txt", "a.srt", "b.ASS"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        QAction upload;
        // The subtitle menu's handler picks its action by this number, and the subtitle row
        // depends on -3 leading to the file dialog.
        upload.setData(-3);
        // Takes the step that opens the dialog, the folder to show and the number of files
        // expected, and returns what was seen for the checks below.
        const DialogLook look = LookAtFileDialog(
            [&] {
                if (subtitles)
                    m_window->BottomBar()->onSubtitleMenuTrig(&upload);
                else
                    QTest::keyClick(m_window, Qt::Key_L);
            },
            folder.path(),
            choosable.size());
        // Checked first, as the other results mean nothing if no dialog appeared.
        QVERIFY(look.shown);
        QVERIFY(look.overOwner);
        QCOMPARE(look.choosable, choosable);
        // On failure the message names the item with the weakest contrast and its value.
        QVERIFY2(look.contrast >= 96,
                 qPrintable(QStringLiteral("%1: %2").arg(look.dimmest).arg(look.contrast)));
    }

    // The empty line between the two is not counted: the text has three lines, yet the overlay is
    // as high as two.
    void twoSubtitleLinesAt25Are90High()
    {
        m_window->OnChangeSubtitleSize(25);
        m_window->ShowSubtitle(QStringLiteral("第一行\n\n第二行"), true);
        QCOMPARE(m_window->Subtitle()->height(), 90);
        // The overlay's lower edge must stay at least 65 pixels above the bottom of the window.
        QVERIFY(m_window->Subtitle()->y() + 90 <= m_window->height() - 65);
        // An empty text takes the subtitle off again.
        m_window->ShowSubtitle(QString(), true);
    }
};

// Supplies the program's entry point for this class. As the class is declared in a .cpp file, the
// moc output has to be included after it, or its meta-object code would be missing at link time.
VYN_TEST_MAIN(TestPlayerWindow)
#include "tst_playerwindow.moc"
