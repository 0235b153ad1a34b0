#include "common/AppIds.h"
#include "common/Clock.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/Requester.h"
#include "player/controls/AudioTrackWnd.h"
#include "player/controls/CAudioControl.h"
#include "player/controls/CBottomBar.h"
#include "player/controls/CLabelButton.h"
#include "player/controls/CLyricWnd.h"
#include "player/controls/CSiderBar.h"
#include "player/controls/MySlider.h"
#include "player/engine/CAudioRenderThread.h"
#include "player/engine/EngineValues.h"
#include "player/engine/Media.h"
#include "player/engine/ThreadManager.h"
#include "player/engine/XVideoWidget.h"
#include "player/window/Player.h"
#include "player/window/PlayerHooks.h"
#include "player/window/PlayerResources.h"
#include "resources/VynResources.h"
#include "testing/fakemain/FakeMain.h"
#include "testing/fakemain/MainLockHolder.h"
#include "testing/fakeservice/FakePlay.h"
#include "testing/media/TestClips.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"
#include "tests/player/controls/FakeMedia.h"
#include "tests/player/engine/RecordingSink.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

using player::DataCenter;
using player::Media;
using player::Player;
using player::ThreadManager;

namespace {
constexpr int kWaitMs = 30000;

QList<PlayerFileInfo> Entries(int count, const QString &folder)
{
    QList<PlayerFileInfo> entries;
    for (int i = 0; i < count; ++i) {
        // Without pick codes the play-address thread asks the service nothing.
        entries.append({QStringLiteral("第%1集.mp4").arg(i + 1),
                        QStringLiteral("v%1").arg(i),
                        QString(),
                        QString(),
                        folder});
    }
    return entries;
}

// The least difference in grey between the text and the background of the
// dialog's views, edits, labels and buttons, and the widget that has it.
int LeastContrast(QWidget *dialog, QString *where)
{
    int least = 256;
    const auto check = [&](QWidget *widget, QPalette::ColorRole text, QPalette::ColorRole back) {
        // Greyed text is meant to stand back.
        if (!widget->isVisible() || !widget->isEnabled())
            return;
        const QPalette palette = widget->palette();
        const int contrast
            = qAbs(qGray(palette.color(text).rgb()) - qGray(palette.color(back).rgb()));
        if (contrast < least) {
            least = contrast;
            *where = QString::fromLatin1(widget->metaObject()->className()) + ' '
                     + widget->objectName();
        }
    };
    check(dialog, QPalette::WindowText, QPalette::Window);
    for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>())
        check(view, QPalette::Text, QPalette::Base);
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        check(edit, QPalette::Text, QPalette::Base);
    for (QLabel *label : dialog->findChildren<QLabel *>())
        check(label, QPalette::WindowText, QPalette::Window);
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        check(button, QPalette::ButtonText, QPalette::Button);
    for (QComboBox *box : dialog->findChildren<QComboBox *>())
        check(box, QPalette::ButtonText, QPalette::Button);
    return least;
}

// What a file dialog shows over a folder: the names it lets the user choose,
// and how far its text stands from its background.
struct DialogLook
{
    bool shown = false;
    QStringList choosable;
    // Its middle on the window it belongs to, and kept above that window.
    bool overOwner = false;
    int contrast = -1;
    QString dimmest;
};

// The widgets of a window painted, and the window's own timer ticks, from now on.
class WindowEvents : public QObject
{
public:
    explicit WindowEvents(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~WindowEvents() override { qApp->removeEventFilter(this); }
    QStringList painted;
    int ticks = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && watched == m_window)
            ++ticks;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window() == m_window)
            painted << QString::fromLatin1(widget->metaObject()->className());
        return false;
    }

private:
    QWidget *m_window;
};

// Keeps the text a label has each time it is shown or painted. A tip's hide
// is never cancelled, so an earlier tip's hide can clear a later tip before a
// poll sees it; the tip's showing is still on record here.
class ShownTexts : public QObject
{
public:
    explicit ShownTexts(QLabel *label)
        : m_label(label)
    {
        label->installEventFilter(this);
    }
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && (event->type() == QEvent::Show || event->type() == QEvent::Paint))
            texts << m_label->text();
        return false;
    }

private:
    QLabel *m_label;
};
} // namespace

// The video player's window in the test's process: the records from the fake
// main client and every reply, the keys, the subtitle overlay, and the play
// sequence against the fake service with the real codec and engine.
class TestPlayerWindow : public QObject
{
    Q_OBJECT

    FakePlayerApi m_api;
    RecordingSink m_sink;
    MainLockHolder m_mainLock;
    DataCenter *m_hub = DataCenter::GetInstance();
    Media *m_media = Media::GetInstance();
    Player *m_window = nullptr;
    FakeMain *m_main = nullptr;
    int m_exits = 0;
    QString m_cookie;

    PlayerListInfo Header(const QString &folder, const QString &play)
    {
        PlayerListInfo header;
        header.userId = QString::number(FakePlayerApi::kUserId);
        header.cookie = m_cookie;
        header.folderId = folder;
        header.fileId = play;
        header.clientVersion = QStringLiteral("36.0.0");
        header.firstChunk = 1;
        return header;
    }

    // Sends a list and waits for all its replies.
    void SendList(const PlayerListInfo &header, const QList<PlayerFileInfo> &entries)
    {
        const int before = m_main->Replies().size();
        const int sent = m_main->ListRecordsSent();
        m_main->SendPlayerList(header, entries);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->ListFinished(), kWaitMs);
        const int records = m_main->ListRecordsSent() - sent;
        QTRY_COMPARE_WITH_TIMEOUT(m_main->Replies().size(), before + records, kWaitMs);
    }

    SubAppInfo NextReply(int before)
    {
        if (!QTest::qWaitFor([&] { return m_main->Replies().size() > before; }, kWaitMs))
            return {};
        return m_main->Replies().at(before);
    }

    int ChildCount()
    {
        player::CDirNode list;
        m_hub->GetPlayList(&list);
        return list.GetChilds().size();
    }

    // A video of the fake's drive with the given definitions' contents.
    PlayerFileInfo AddVideo(qint64 folder, const QString &name, const FakeVideo &video)
    {
        const qint64 id = m_api.AddFile(name, video.definitions.first().content, folder);
        m_api.SetVideo(id, video);
        return {
            name, QString::number(id), m_api.PickCode(id), m_api.Sha1(id), QString::number(folder)};
    }

    FakeVideo TwoDefinitions(const QByteArray &content)
    {
        FakeVideo video;
        video.definitions
            = {{1, QStringLiteral("标清"), content}, {2, QStringLiteral("高清"), content}};
        video.audioTracks
            = QStringList{QStringLiteral("国语"), QStringLiteral("粤语"), QStringLiteral("英语")};
        video.selectedTrack = 0;
        return video;
    }

    // Plays the file of a new one-file folder and waits until it plays.
    QString Play(const PlayerFileInfo &file)
    {
        SendList(Header(file.parentId, file.fileId), {file});
        if (!QTest::qWaitFor([&] { return m_window->HandledFileId() == file.fileId; }, kWaitMs))
            return {};
        if (!QTest::qWaitFor([&] { return !m_window->IsStarting(); }, kWaitMs))
            return {};
        return file.fileId;
    }

    // Opens a dialog through the door given, looks at it over the folder once
    // it lists at least `listed` names, and cancels it.
    DialogLook
    LookAtFileDialog(const std::function<void()> &open, const QString &folder, int listed)
    {
        auto look = std::make_shared<DialogLook>();
        QTimer::singleShot(0, this, [this, look, folder, listed] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            look->shown = true;
            look->overOwner
                = m_window->frameGeometry().contains(dialog->geometry().center())
                  && dialog->windowHandle()
                  && dialog->windowHandle()->transientParent() == m_window->windowHandle();
            dialog->setDirectory(folder);
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            if (view) {
                QAbstractItemModel *model = view->model();
                // On a filter that matches nothing, what shows after a while.
                (void)QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) >= listed; },
                                      10000);
                for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                    const QModelIndex index = model->index(row, 0, view->rootIndex());
                    if (model->flags(index) & Qt::ItemIsEnabled)
                        look->choosable << index.data().toString();
                }
            }
            look->choosable.sort();
            look->contrast = LeastContrast(dialog, &look->dimmest);
            dialog->reject();
        });
        open();
        return *look;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        QVERIFY(m_mainLock.Hold());
        // The engine's reads go through FFmpeg, which takes the proxy from the environment.
        qputenv("http_proxy",
                QByteArray("http://127.0.0.1:") + QByteArray::number(m_api.Service().Port()));
        InitVynResources();
        InitPlayerResources();
        player::InstallPlayerHooks();
        player::CAudioRenderThread::SetDeviceForTest(&m_sink);
        QMap<QString, QString> cookies;
        QString userId;
        m_hub->GetLoginInfo(&cookies, &userId);
        m_cookie = cookies.value(QStringLiteral("cookie"));
        Player::SetExitForTest([this] { ++m_exits; });
        m_window = new Player;
        m_window->show();
        m_main = new FakeMain(CompanionProgram::Player, this);
        m_main->Connect();
        QTRY_VERIFY_WITH_TIMEOUT(m_main->IsConnected(), kWaitMs);
    }

    void cleanupTestCase()
    {
        m_media->Close();
        delete m_window;
        Player::SetExitForTest({});
    }

    void init() { m_window->show(); }
    // A failed row must not leave the next one in full screen.
    void cleanup()
    {
        if (m_window->isFullScreen())
            m_window->ToggleFullScreen();
    }

    // The age of a stored reply follows the injected clock.
    void storedReplyExpiresAfter1799Seconds_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("used");
        QTest::newRow("1799 s is used") << 1799 << true;
        QTest::newRow("1800 s is dropped") << 1800 << false;
    }

    void storedReplyExpiresAfter1799Seconds()
    {
        QFETCH(int, age);
        QFETCH(bool, used);
        const qint64 start = 1700000000000;
        std::atomic<qint64> now{start};
        Clock::SetSourceForTest([&now] { return now.load(); });
        player::CDirNode list;
        list.SetId(QStringLiteral("aged"));
        player::CFileNode file;
        file.SetId(QStringLiteral("old"));
        list.AddChild(&file);
        m_hub->SetPlayList(list);
        m_hub->SetPlayData(QStringLiteral("old"), QStringLiteral("sealed reply"));
        m_hub->SetCurrentFileId(QStringLiteral("old"));
        m_window->ResetHandledFile();
        now += qint64(age) * 1000;
        m_window->CheckPlay();
        Clock::SetSourceForTest({});
        QString data;
        qint64 at = 0;
        m_hub->GetPlayData(QStringLiteral("old"), &data, &at);
        QCOMPARE(m_window->HandledFileId() == QStringLiteral("old"), used);
        QCOMPARE(data.isEmpty(), !used);
        m_hub->SetCurrentFileId(QString());
    }

    // Written in pieces, a record is still taken once; the reply carries its fields.
    void recordInChunksIsHandledOnce()
    {
        m_main->SetChunking({100000, 7});
        SendList(Header(QStringLiteral("f1"), QStringLiteral("v1")), Entries(3, "f1"));
        m_main->SetChunking({});
        const SubAppInfo reply = m_main->Replies().last();
        QCOMPARE(reply.command, int(CMD_READ_COMPLETED));
        QCOMPARE(reply.textA, QStringLiteral("f1"));
        QCOMPARE(reply.textB, QString());
        QCOMPARE(reply.taskCount, 0);
        QCOMPARE(reply.senderId, QString::fromLatin1(AppIds::kPlayer));
        QCOMPARE(ChildCount(), 3);
        QCOMPARE(m_hub->GetCurrentFileId(), QStringLiteral("v1"));
        QCOMPARE(m_hub->GetFolderId(), QStringLiteral("f1"));
        QVERIFY(m_hub->GetUserAgent().endsWith(QStringLiteral("VynDesktop/36.0.0")));
    }

    // 1500 entries come in two chunks, one read-completed each; the second appends.
    void secondChunkAppendsWithoutRestarting()
    {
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
        QCOMPARE(m_hub->GetCurrentFileId(), QStringLiteral("v0"));
    }

    void otherFoldersLateChunkIsAnsweredNotMerged()
    {
        SendList(Header(QStringLiteral("f3"), QStringLiteral("v0")), Entries(2, "f3"));
        PlayerListInfo late = Header(QStringLiteral("f9"), QStringLiteral("x"));
        late.firstChunk = 0;
        late.entries = Entries(4, "f9");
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
        QTest::newRow("with a subtitle id")
            << QStringLiteral("UPLOADSUCCESS@s77") << QStringLiteral("字幕文件上传并加载成功");
        QTest::newRow("alone") << QStringLiteral("UPLOADSUCCESS")
                               << QStringLiteral("字幕文件上传失败");
        QTest::newRow("a stopped upload's empty id")
            << QStringLiteral("UPLOADSUCCESS@") << QStringLiteral("字幕文件上传失败");
    }

    void uploadSuccessTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, tip);
        m_window->OnHideTips();
        const QString listId = m_hub->GetPlayListId();
        const int before = m_main->Replies().size();
        ShownTexts shown(m_window->Tips());
        PlayerListInfo record = Header(QStringLiteral("f3"), text);
        m_main->SendRaw(record.Encode());
        // A late network tip of an earlier case may show first on a busy machine.
        const QString expected = QStringLiteral("    ") + tip;
        QTRY_VERIFY_WITH_TIMEOUT(
            shown.texts.contains(expected)
                || (m_window->Tips()->isVisible() && m_window->Tips()->text() == expected),
            kWaitMs);
        QTest::qWait(200);
        QCOMPARE(m_main->Replies().size(), before);
        QCOMPARE(m_hub->GetPlayListId(), listId);
    }

    void exitAnywhereInTheFieldEnds()
    {
        const int exits = m_exits;
        const int before = m_main->Replies().size();
        m_main->SendRaw(Header(QStringLiteral("f3"), QStringLiteral("EXITAPPEAL")).Encode());
        QTRY_COMPARE_WITH_TIMEOUT(m_exits, exits + 1, kWaitMs);
        QCOMPARE(m_main->Replies().size(), before);
    }

    void emptyUserIdIsDropped()
    {
        PlayerListInfo record = Header(QStringLiteral("f4"), QStringLiteral("v0"));
        record.userId.clear();
        record.entries = Entries(1, "f4");
        const int before = m_main->Replies().size();
        m_main->SendRaw(record.Encode());
        // The next whole record is still taken.
        m_main->SendRaw(Header(QStringLiteral("f5"), QStringLiteral("v0")).Encode());
        const SubAppInfo reply = NextReply(before);
        QCOMPARE(reply.textA, QStringLiteral("f5"));
        QCOMPARE(m_main->Replies().size(), before + 1);
    }

    void repliesCarryTheirFields()
    {
        SendList(Header(QStringLiteral("f6"), QStringLiteral("v0")), Entries(1, "f6"));
        int before = m_main->Replies().size();
        m_window->SendActivate();
        SubAppInfo reply = NextReply(before);
        QCOMPARE(reply.command, int(CMD_ACTIVATE));
        QCOMPARE(reply.textA, QStringLiteral("0"));
        QCOMPARE(reply.taskCount, 0);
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
        PlayerFileInfo entry{
            QStringLiteral("片.mp4"), QString::number(id), QString(), QString(), QString()};
        SendList(Header(QStringLiteral("f7"), entry.fileId), {entry});
        const int before = m_main->Replies().size();
        m_window->SendUploadSubtitle(QStringLiteral("/home/u/片.srt"));
        const SubAppInfo reply = NextReply(before);
        QCOMPARE(reply.command, int(CMD_UPLOAD_FILES));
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
        QTest::newRow("911") << QByteArray(
            "{\"state\":false,\"code\":911,\"data\":{\"url\":\"https://v.example/check\"}}")
                             << int(CMD_USER_ABNORMAL) << QStringLiteral("https://v.example/check");
        QTest::newRow("logout") << QByteArray(
            "{\"state\":false,\"errNo\":990001,\"error\":\"请重新登录\"}")
                                << int(CMD_LOGOUT) << QString();
    }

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
        QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << int(Qt::ControlModifier) << "Seek 0";
        QTest::newRow("Shift+Right is plain")
            << int(Qt::Key_Right) << int(Qt::ShiftModifier) << "Seek 110";
    }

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

    void fullScreenBarStaysWhileInUse()
    {
        QFETCH(QString, use);
        player::CBottomBar *bar = m_window->BottomBar();
        player::MySlider *slider = bar->Slider();
        // A file with tracks that plays: its length gives the slider a range.
        if (m_window->GetAudioTracks().isEmpty() || slider->maximum() == slider->minimum()) {
            const QByteArray clip = TestFiles::Read(TestClips::Path(TestClips::H264Aac));
            const qint64 folder = m_api.AddFolder(QStringLiteral("全屏"));
            const PlayerFileInfo file
                = AddVideo(folder, QStringLiteral("全屏.mp4"), TwoDefinitions(clip));
            QCOMPARE(Play(file), file.fileId);
            QTRY_VERIFY_WITH_TIMEOUT(slider->maximum() > slider->minimum(), kWaitMs);
        }
        m_window->ToggleFullScreen();
        QVERIFY(m_window->isFullScreen());
        const QPoint overBar(m_window->width() / 2, m_window->height() - 30);
        const QPoint middle
            = m_window->mapToGlobal(QPoint(m_window->width() / 2, m_window->height() / 2));
        QCursor::setPos(m_window->mapToGlobal(overBar));
        m_window->FullScreenBars();
        QVERIFY(bar->isVisible());

        // Away from the bar while it is in use, and when a reopen lays the
        // window out again: it stays.
        const auto stays = [&](QPoint pointer) {
            QCursor::setPos(pointer);
            m_window->FullScreenBars();
            m_window->LayoutChildren(false);
            return bar->isVisible() && bar->IsBusy();
        };
        bool stayed = false;
        if (use == "volume" || use == "track") {
            const bool volume = use == "volume";
            QWidget *button = bar->GetButton(volume ? player::CBottomBar::Volume
                                                    : player::CBottomBar::AudioTrack);
            const auto popup = [&]() -> QWidget * {
                return volume ? static_cast<QWidget *>(bar->VolumePopup())
                              : static_cast<QWidget *>(bar->AudioTrackPopup());
            };
            QVERIFY(button->isVisible());
            QCursor::setPos(button->mapToGlobal(button->rect().center()));
            QTRY_VERIFY_WITH_TIMEOUT(popup() && popup()->isVisible(), kWaitMs);
            // The pop-up lies above the bar's zone.
            const QRect shown = popup()->geometry();
            stayed = stays(shown.center());
            QVERIFY(popup() && popup()->isVisible());
            QCursor::setPos(middle);
            QTRY_VERIFY_WITH_TIMEOUT(!popup() || !popup()->isVisible(), kWaitMs);
        } else if (use == "slider") {
            // At the start the handle is at the left end, wherever the file plays.
            slider->setValue(slider->minimum());
            const QPoint handle(5, slider->height() / 2);
            QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, handle);
            QVERIFY(bar->IsSliderDown());
            stayed = stays(middle);
            QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, handle);
            QCursor::setPos(middle);
        } else {
            const QMap<QString, player::CBottomBar::Button> buttons{
                {"speed", player::CBottomBar::Speed},
                {"subtitle", player::CBottomBar::Subtitle},
                {"definition", player::CBottomBar::Definition}};
            QTimer::singleShot(0, this, [&] {
                QWidget *menu = QApplication::activePopupWidget();
                stayed = menu && menu->isVisible() && stays(middle);
                if (menu)
                    menu->close();
            });
            // The menu runs in a loop of its own until it closes.
            QTest::mouseClick(bar->GetButton(buttons.value(use)), Qt::LeftButton);
        }
        QVERIFY(stayed);
        QVERIFY(!bar->IsBusy());
        m_window->FullScreenBars();
        QVERIFY(bar->isHidden());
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
        QTest::newRow("打开本地文件 (L)") << false << QStringList{"clip.MKV", "clip.mp4"};
        QTest::newRow("上传本地字幕") << true << QStringList{"a.srt", "b.ASS"};
    }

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
        upload.setData(-3);
        const DialogLook look = LookAtFileDialog(
            [&] {
                if (subtitles)
                    m_window->BottomBar()->onSubtitleMenuTrig(&upload);
                else
                    QTest::keyClick(m_window, Qt::Key_L);
            },
            folder.path(),
            choosable.size());
        QVERIFY(look.shown);
        QVERIFY(look.overOwner);
        QCOMPARE(look.choosable, choosable);
        QVERIFY2(look.contrast >= 96,
                 qPrintable(QStringLiteral("%1: %2").arg(look.dimmest).arg(look.contrast)));
    }

    void twoSubtitleLinesAt25Are90High()
    {
        m_window->OnChangeSubtitleSize(25);
        m_window->ShowSubtitle(QStringLiteral("第一行\n\n第二行"), true);
        QCOMPARE(m_window->Subtitle()->height(), 90);
        QVERIFY(m_window->Subtitle()->y() + 90 <= m_window->height() - 65);
        m_window->ShowSubtitle(QString(), true);
    }

    // The chosen definition's address with the track goes to the media host,
    // and the subtitle the reply's list selects is loaded.
    void playsTheChosenDefinitionWithItsTrack()
    {
        const QByteArray clip = TestFiles::Read(TestClips::Path(TestClips::H264Aac));
        QVERIFY(!clip.isEmpty());
        const qint64 folder = m_api.AddFolder(QStringLiteral("电视剧"));
        FakeVideo video = TwoDefinitions(clip);
        video.selectedTrack = 2;
        const PlayerFileInfo file = AddVideo(folder, QStringLiteral("山海情.mp4"), video);
        m_hub->SetDefinition(2);
        QCOMPARE(Play(file), file.fileId);
        QCOMPARE(m_window->CurrentDefinition(), 2);
        QCOMPARE(m_window->AudioTrack(), 2);
        QVERIFY(m_window->PlayAddress().endsWith(QStringLiteral("&audio_track=2")));
        QTRY_VERIFY_WITH_TIMEOUT(m_media->IsOpened(), kWaitMs);
        const QList<FakeRequest> requests
            = m_api.RequestsTo("GET", QByteArray("/video/") + file.pickCode.toUtf8() + "/2");
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.last().params.value("audio_track"), QStringLiteral("2"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("山海情.mp4"));
        QCOMPARE(player::g_videoWidth.load(), 320);
        QVERIFY(m_window->Video()->width() > 0);
    }

    // A definition switch reopens the other address and seeks back to the position.
    void switchReopensAtThePosition()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_media->GetPositionMs() >= 2000, kWaitMs);
        QString text;
        int current = 0;
        int duration = 0;
        m_media->GetProgress(&text, &current, &duration);
        QVERIFY(current > 0);
        m_window->onChangeDisplay(1);
        QCOMPARE(m_window->CurrentDefinition(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsStarting(), kWaitMs);
        QVERIFY(m_media->GetAddress().contains(QStringLiteral("/1?")));
        QVERIFY(m_media->GetSeekRequest() >= qint64(current) * 1000);
        QCOMPARE(m_hub->GetDefinition(), 1);
        QCOMPARE(m_api.PlayerRecord().definition, 1);
    }

    void unreachableAddressShowsOpenFailed()
    {
        const qint64 folder = m_api.AddFolder(QStringLiteral("坏的"));
        FakeVideo video;
        video.definitions = {{1, QStringLiteral("标清"), QByteArray("not a video at all")}};
        const PlayerFileInfo file = AddVideo(folder, QStringLiteral("坏.mp4"), video);
        ShownTexts shown(m_window->Tips());
        SendList(Header(file.parentId, file.fileId), {file});
        const auto failed = [&] {
            for (const QString &text : shown.texts + QStringList{m_window->Tips()->text()}) {
                if (text.contains(QStringLiteral("媒体打开失败")))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(failed(), kWaitMs);
    }

    // A stream whose media host stops sending in the middle is aborted by the
    // read watch and reopened where it stopped, or reported while the network
    // is offline. The clock is the test's, so the watch's 30 s and the online
    // check's 5 s cache follow it.
    void stalledStreamReopensOrReportsOffline()
    {
        const QByteArray clip = TestFiles::Read(TestClips::Path(TestClips::H264Aac));
        const qint64 folder = m_api.AddFolder(QStringLiteral("断的"));
        const PlayerFileInfo file
            = AddVideo(folder, QStringLiteral("断.mp4"), TwoDefinitions(clip));
        const int held = m_api.Service().HeldCount();
        std::atomic<qint64> now{QDateTime::currentMSecsSinceEpoch()};
        // Only the first reply stalls; the reopen's comes whole.
        m_api.Service().SetFault("GET",
                                 FakePlay::MediaHost(),
                                 "/video/*",
                                 FakeFault::HoldAfter(clip.size() / 2).Times(1));
        const auto release = qScopeGuard([this] {
            Clock::SetSourceForTest({});
            m_window->SetWatchdogRunningForTest(true);
            m_api.Service().ClearFaults();
            m_api.Service().ReleaseHolds();
        });
        QCOMPARE(Play(file), file.fileId);
        QTRY_VERIFY_WITH_TIMEOUT(m_media->GetPositionMs() >= 2000, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_api.Service().HeldCount() > held, kWaitMs);
        m_window->SetWatchdogRunningForTest(false);
        now = QDateTime::currentMSecsSinceEpoch();
        Clock::SetSourceForTest([&now] { return now.load(); });
        // The clock moves just past the watch's 30 s for the read under way:
        // the one that waits on the held reply, once the buffered bytes are read.
        QVERIFY(QTest::qWaitFor(
            [&] {
                now = qMax(now.load(), (m_media->GetReadWatch().start + 31) * 1000);
                return m_media->GetState() == player::MEDIA_STOPPED;
            },
            kWaitMs));
        QString text;
        int current = 0;
        int duration = 0;
        m_media->GetProgress(&text, &current, &duration);
        QVERIFY2(current > 0 && current < duration, qPrintable(text));
        m_api.Service().SetFault(
            "GET", "uplb", "/3.0/getuploadinfo.php", FakeFault::WithStatus(500));
        m_window->Watchdog();
        QString message;
        QCOMPARE(m_hub->GetPlayState(&message), 1);
        QCOMPARE(message, QStringLiteral("网络异常"));
        QVERIFY(!m_window->IsStarting());
        m_api.Service().ClearFaults();
        now += 6000;
        m_window->Watchdog();
        QVERIFY(m_window->IsStarting());
        QCOMPARE(m_hub->GetPlayState(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsStarting(), kWaitMs);
        QVERIFY(m_media->GetSeekRequest() >= qint64(current) * 1000);
        QTRY_COMPARE_WITH_TIMEOUT(m_media->GetState(), int(player::MEDIA_PLAYING), kWaitMs);
    }

    // The last video of its list plays to its end and rests there: over three
    // watchdog periods nothing is opened and the service is asked nothing.
    void lastVideoRestsAtItsEnd()
    {
        const QByteArray clip = TestFiles::Read(TestClips::Path(TestClips::H264Aac));
        const qint64 folder = m_api.AddFolder(QStringLiteral("完结"));
        const PlayerFileInfo first
            = AddVideo(folder, QStringLiteral("第1集.mp4"), TwoDefinitions(clip));
        const PlayerFileInfo last
            = AddVideo(folder, QStringLiteral("第2集.mp4"), TwoDefinitions(clip));
        m_window->SetWatchdogRunningForTest(false);
        std::atomic<qint64> now{QDateTime::currentMSecsSinceEpoch()};
        const auto restore = qScopeGuard([this] {
            Clock::SetSourceForTest({});
            m_window->SetWatchdogRunningForTest(true);
        });
        SendList(Header(last.parentId, last.fileId), {first, last});
        QTRY_COMPARE_WITH_TIMEOUT(m_window->HandledFileId(), last.fileId, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsStarting(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_media->GetState(), int(player::MEDIA_STOPPED), kWaitMs);
        const auto watchedToTheEnd = [&] {
            for (const FakeWatch &watch : m_api.PlayerRecord().history) {
                if (QString::number(watch.fileId) == last.fileId && watch.watchEnd)
                    return true;
            }
            return false;
        };
        QVERIFY(watchedToTheEnd());
        QString text;
        int current = 0;
        int duration = 0;
        m_media->GetProgress(&text, &current, &duration);
        QVERIFY2(current > 0 && current < duration, qPrintable(text));
        const qint64 openedAt = m_media->GetOpenTime();
        const int asked = m_api.Service().Requests().size();
        Clock::SetSourceForTest([&now] { return now.load(); });
        for (int tick = 0; tick < 3; ++tick) {
            now += 5000;
            m_window->Watchdog();
            QVERIFY2(!m_window->IsStarting(), qPrintable(QString::number(tick)));
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_media->GetState(), int(player::MEDIA_STOPPED));
        QCOMPARE(m_media->GetOpenTime(), openedAt);
        QCOMPARE(m_hub->GetCurrentFileId(), last.fileId);
        QCOMPARE(m_hub->GetPlayState(), 0);
        QVERIFY(ThreadManager::GetInstance()->IsThreadFinished(ThreadManager::MediaOpen));
        QCOMPARE(m_api.Service().Requests().size(), asked);
    }

    // At the end of its list the last video starts over, by ▶ and by Space
    // alike, wherever its last whole second left the position; and a local
    // file the same. Both play in time, from near their end.
    void playAtTheEndStartsOver_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("space");
        QTest::newRow("last of the list, play button") << false << false;
        QTest::newRow("last of the list, Space") << false << true;
        QTest::newRow("local file, play button") << true << false;
    }

    void playAtTheEndStartsOver()
    {
        QFETCH(bool, local);
        QFETCH(bool, space);
        player::CAudioRenderThread::SetDeviceForTest(nullptr);
        const auto restore
            = qScopeGuard([this] { player::CAudioRenderThread::SetDeviceForTest(&m_sink); });
        QString current;
        if (local) {
            m_window->OpenLocalPath(TestClips::Path(TestClips::H264Aac));
        } else {
            const QByteArray clip = TestFiles::Read(TestClips::Path(TestClips::H264Aac));
            const qint64 folder = m_api.AddFolder(QStringLiteral("重播%1").arg(int(space)));
            const PlayerFileInfo first
                = AddVideo(folder, QStringLiteral("第1集.mp4"), TwoDefinitions(clip));
            const PlayerFileInfo last
                = AddVideo(folder, QStringLiteral("第2集.mp4"), TwoDefinitions(clip));
            SendList(Header(last.parentId, last.fileId), {first, last});
            QTRY_COMPARE_WITH_TIMEOUT(m_window->HandledFileId(), last.fileId, kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsStarting(), kWaitMs);
            current = last.fileId;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_media->GetState(), int(player::MEDIA_PLAYING), kWaitMs);
        m_media->Seek(6, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(m_media->IsEndReached(), kWaitMs);
        if (space) {
            QTest::keyClick(m_window, Qt::Key_Space);
        } else {
            QTest::mouseClick(m_window->BottomBar()->GetButton(player::CBottomBar::Play),
                              Qt::LeftButton);
        }
        // Playing again, from its start: not from its last seconds.
        QTRY_VERIFY_WITH_TIMEOUT(m_media->GetState() == player::MEDIA_PLAYING
                                     && m_media->GetPositionMs() >= 0
                                     && m_media->GetPositionMs() < 3000,
                                 kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_media->GetPositionMs() >= 1000, kWaitMs);
        QCOMPARE(m_hub->GetCurrentFileId(), current);
        m_media->Pause();
    }

    // Paused, the window paints nothing: the ticks that look at the state
    // find nothing changed, and the video's repaint timer rests.
    void pausedWindowPaintsNothing()
    {
        const QByteArray clip = TestFiles::Read(TestClips::Path(TestClips::H264Aac));
        const qint64 folder = m_api.AddFolder(QStringLiteral("静止"));
        const PlayerFileInfo file
            = AddVideo(folder, QStringLiteral("静止.mp4"), TwoDefinitions(clip));
        QCOMPARE(Play(file), file.fileId);
        QTRY_VERIFY_WITH_TIMEOUT(m_media->GetPositionMs() >= 1000, kWaitMs);
        m_media->Pause();
        player::CLabelButton *play = m_window->BottomBar()->GetButton(player::CBottomBar::Play);
        QTRY_COMPARE_WITH_TIMEOUT(play->GetTipText(), QStringLiteral("点击播放"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->Video()->IsRepaintTimerRunningForTest(), kWaitMs);
        // What earlier cases showed for a while has gone.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->Tips()->isVisible(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->PlayIcon()->isVisible(), kWaitMs);
        QCoreApplication::processEvents();
        WindowEvents events(m_window);
        // Four ticks of the window's checks and more.
        QTRY_VERIFY_WITH_TIMEOUT(events.ticks >= 8, kWaitMs);
        QVERIFY2(events.painted.isEmpty(), qPrintable(events.painted.join(", ")));
        m_media->Resume();
    }

    // A local file opened over a playing one shows its own pictures.
    void localFileShowsItsPictures()
    {
        m_window->OpenLocalPath(TestClips::Path(TestClips::H264Aac));
        const auto lit = [this] {
            const QImage shot = m_window->Video()->grabFramebuffer();
            for (int y = 0; y < shot.height(); y += 8) {
                for (int x = 0; x < shot.width(); x += 8) {
                    if (qGray(shot.pixel(x, y)) > 64)
                        return true;
                }
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(lit(), kWaitMs);
        m_media->Pause();
    }

    // The file changes while the one before still opens on the media thread:
    // that open ends before anything is closed, and is no failure to show.
    void fileChangesWhileTheOpenWaits()
    {
        const QByteArray clip = TestFiles::Read(TestClips::Path(TestClips::H264Aac));
        const qint64 folder = m_api.AddFolder(QStringLiteral("慢的"));
        const PlayerFileInfo file
            = AddVideo(folder, QStringLiteral("慢.mp4"), TwoDefinitions(clip));
        m_api.Service().SetFault("GET", FakePlay::MediaHost(), "/video/*", FakeFault::Hanging());
        const auto clear = qScopeGuard([this] { m_api.Service().ClearFaults(); });
        const auto opening = [&] {
            for (const FakeRequest &request : m_api.Service().Requests()) {
                if (request.host == FakePlay::MediaHost()
                    && request.path.startsWith("/video/" + file.pickCode.toUtf8()))
                    return true;
            }
            return false;
        };
        // An earlier row's tip goes first.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->Tips()->isVisible(), kWaitMs);
        ShownTexts shown(m_window->Tips());
        SendList(Header(file.parentId, file.fileId), {file});
        QTRY_VERIFY_WITH_TIMEOUT(opening(), kWaitMs);
        QVERIFY(m_window->IsStarting());
        m_hub->SetCurrentFileId(QStringLiteral("无回复"));
        m_window->CheckPlay();
        QVERIFY(!m_window->IsStarting());
        QVERIFY(ThreadManager::GetInstance()->IsThreadFinished(ThreadManager::MediaOpen));
        QVERIFY(!m_media->IsOpened());
        QCoreApplication::processEvents();
        for (const QString &text : qAsConst(shown.texts))
            QVERIFY2(!text.contains(QStringLiteral("媒体打开失败")), qPrintable(text));
    }
};

VYN_TEST_MAIN(TestPlayerWindow)
#include "tst_playerwindow.moc"
