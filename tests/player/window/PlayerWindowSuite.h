#pragma once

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
#include "testing/support/FakeMedia.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/RecordingSink.h"
#include "testing/support/TestFiles.h"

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
#include <QtTest>

// What the video player window suites share: the window in the test's
// process with the fake main client on its channel, the fake service and
// the real codec and engine, and readings of what the window shows.
namespace PlayerWindowTests {
using player::DataCenter;
using player::Media;
using player::Player;
using player::ThreadManager;

constexpr int kWaitMs = 30000;

inline QList<PlayerFileInfo> Entries(int count, const QString &folder)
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
inline int LeastContrast(QWidget *dialog, QString *where)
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

class Suite : public QObject
{
    Q_OBJECT

protected:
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
};
} // namespace PlayerWindowTests
