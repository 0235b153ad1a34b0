/*
 * Builds the player's windows and bars one at a time, paints them and fails if a picture they
 * asked for came back blank. A data row picks the builder through the Window enum; the widget is
 * then shown and grabbed, and the ImageRecorder is read at the end. InitPlayerResources has to run
 * before the first widget, and the recorder has to exist before the widget so that requests made
 * in a constructor are seen. The history nodes are built once and shared by two tests.
 */
#include "common/widgets/MyMessageBox.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/controls/CBottomBar.h"
#include "player/controls/CHistoryListView.h"
#include "player/controls/CHistoryListWidget.h"
#include "player/controls/CLabelThumb.h"
#include "player/controls/CSiderBar.h"
#include "player/controls/CTopBar.h"
#include "player/window/CUpgrateVipDlg.h"
#include "player/window/PlayerResources.h"
#include "player/window/SubtitleSetWnd.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeMedia.h"
#include "testing/support/ImageRecorder.h"
#include "testing/support/TestMain.h"

#include <memory>

using player::DataCenter;

namespace {
// One value for each data row. The switch in everyPictureIsFound must handle a new value too, or
// its widget pointer stays null when show is called.
enum class Window {
    SubtitleSettings,
    TranscodeQueued,
    TranscodeFailed,
    History,
    TitleBar,
    SideBar,
    BottomBar
};

// The state is published under the same id the dialog is built with, because the prompt ignores
// states of other files. It has to be in the hub first, and the count of 12 gives the prompt a
// batch row to draw as well.
std::unique_ptr<QWidget> Prompt(int status)
{
    player::TranscodeInfo info;
    info.fileId = QStringLiteral("v1");
    info.count = 3;
    info.time = 125;
    info.status = status;
    DataCenter::GetInstance()->SetTranscodeInfo(info);
    DataCenter::GetInstance()->SetUntranscodedCount(12);
    return std::make_unique<player::CUpgrateVipDlg>(QStringLiteral("v1"));
}

// The title bar with its maximize button both ways.
std::unique_ptr<QWidget> ShownTitleBar()
{
    auto window = std::make_unique<QWidget>();
    window->resize(950, 540);
    // The window owns the bar, so handing back the window alone keeps both alive and later frees
    // both.
    auto *bar = new player::CTopBar(window.get());
    window->show();
    QTest::mouseClick(bar->MaximizeButton(), Qt::LeftButton);
    QTest::mouseClick(bar->MaximizeButton(), Qt::LeftButton);
    return window;
}

// The play list's side bar, closed and open.
std::unique_ptr<QWidget> ShownSideBar()
{
    auto bar = std::make_unique<player::CSiderBar>();
    bar->resize(235, 300);
    // Closing comes first so that the bar ends up open and is painted in that state by the
    // caller's grab.
    bar->SetExpanded(false);
    bar->SetExpanded(true);
    return bar;
}

} // namespace

// QTest carries column values in QVariant, which needs the enum declared as a metatype; the macro
// must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Window)

// The video player's windows and bars with the pictures its main sets up:
// every name they ask of the lookup finds a picture of the player's own.
class TestPlayerImages : public QObject
{
    Q_OBJECT

    QList<player::CNode *> m_history;

    // The history's delete question runs modally from a row's delete button;
    // its pictures are asked for by the time it is up.
    void AskToDeleteHistory(player::CHistoryListWidget *panel)
    {
        // Buttons that are not visible are passed over, and if several are visible the last one
        // found is clicked.
        player::CDeleteBtn *remove = nullptr;
        for (player::CDeleteBtn *button : panel->findChildren<player::CDeleteBtn *>()) {
            if (button->isVisible())
                remove = button;
        }
        // In a helper this returns only from the helper; the calling test goes on, though it is
        // already marked as failed.
        QVERIFY(remove);
        bool asked = false;
        // Must be set up before the click, since the modal question holds up Click until the box
        // has been closed from here.
        DialogTest::WhenModal<MyMessageBox>([&asked](MyMessageBox *box) {
            asked = true;
            // Grabbing paints the box, which makes it ask for its background pictures; reject then
            // ends the modal loop.
            box->grab();
            box->reject();
        });
        DialogTest::Click(remove);
        // Without this check a question that never came up would pass unnoticed.
        QVERIFY(asked);
    }

private slots:
    void initTestCase()
    {
        InitPlayerResources();
        // A definition's badge, and a file whose type has no picture of its own.
        const struct
        {
            const char *name;
            int definition;
        } rows[] = {{"山海情 第03集.mp4", 3}, {"家庭录像.mov", 0}};
        // The two nodes get the ids 1 and 2 and the history ids 101 and 102.
        int id = 0;
        for (const auto &row : rows) {
            auto *file = new player::CFileNode;
            file->SetId(QString::number(++id));
            file->SetName(QString::fromUtf8(row.name));
            file->SetDefinition(row.definition);
            file->SetPlayLong(2710);
            // A position of 1325 in a length of 2710 leaves the file a little under halfway
            // played.
            file->SetLastPosition(1325);
            file->SetHistoryId(QString::number(100 + id));
            m_history.append(file);
        }
    }

    // The nodes are freed only after the last test, as the same list is handed to more than one
    // widget.
    void cleanupTestCase() { qDeleteAll(m_history); }

    void everyPictureIsFound_data()
    {
        QTest::addColumn<Window>("window");
        QTest::newRow("字幕设置") << Window::SubtitleSettings;
        QTest::newRow("transcoding prompt, queued") << Window::TranscodeQueued;
        QTest::newRow("transcoding prompt, failed") << Window::TranscodeFailed;
        QTest::newRow("history and its delete question") << Window::History;
        QTest::newRow("title bar") << Window::TitleBar;
        QTest::newRow("side bar") << Window::SideBar;
        QTest::newRow("bottom bar") << Window::BottomBar;
    }

    void everyPictureIsFound()
    {
        QFETCH(Window, window);
        // Declared before the widget, so the widget is destroyed first, then the recorder and last
        // the fake media.
        FakeMedia media;
        ImageRecorder recorder;
        std::unique_ptr<QWidget> shown;
        switch (window) {
        case Window::SubtitleSettings:
            shown = std::make_unique<player::SubtitleSetWnd>();
            break;
        case Window::TranscodeQueued:
            shown = Prompt(1);
            break;
        case Window::TranscodeFailed:
            shown = Prompt(127);
            break;
        case Window::History: {
            auto *panel = new player::CHistoryListWidget;
            // Ownership passes to the smart pointer at once, while the raw pointer stays usable
            // for the typed calls below.
            shown.reset(panel);
            panel->resize(360, 400);
            panel->SetHistory(m_history);
            break;
        }
        case Window::TitleBar:
            shown = ShownTitleBar();
            break;
        case Window::SideBar:
            shown = ShownSideBar();
            break;
        case Window::BottomBar:
            shown = std::make_unique<QWidget>();
            shown->resize(1000, 60);
            // The parent widget owns the bar, so the plain new needs no matching delete.
            new player::CBottomBar(shown.get());
            break;
        }
        shown->show();
        // Painting asks for the background pictures.
        shown->grab();
        // Runs after the panel is shown, because only a visible delete button is accepted. The
        // cast holds because this case put a CHistoryListWidget into the pointer.
        if (window == Window::History)
            AskToDeleteHistory(static_cast<player::CHistoryListWidget *>(shown.get()));
        // If no picture had been asked for, the list of blanks would be empty as well and the test
        // would prove nothing.
        QVERIFY(!recorder.Names().isEmpty());
        QVERIFY2(recorder.Blank().isEmpty(),
                 qPrintable(recorder.Blank().join(QLatin1String(", "))));
    }

    // The rows' badges come from the state holder's tables rather than the
    // shared widgets.
    void historyRowsShowTheirBadges()
    {
        player::CHistoryListWidget panel;
        panel.resize(360, 400);
        panel.SetHistory(m_history);
        panel.show();
        int rows = 0;
        // The search also returns badges that are hidden in the panel; only those that show are
        // counted and must have a picture.
        for (const player::CLabelThumb *badge : panel.findChildren<player::CLabelThumb *>()) {
            if (!badge->isVisibleTo(&panel))
                continue;
            ++rows;
            QVERIFY(!badge->pixmap(Qt::ReturnByValue).isNull());
        }
        // The number of shown badges must equal the number of nodes, 2, so the file with
        // definition 0 is expected to show one too.
        QCOMPARE(rows, m_history.size());
    }
};

VYN_TEST_MAIN(TestPlayerImages)
#include "tst_playerimages.moc"
