// A newcomer opens the demo's media from the files page on a real display:
// a video plays in VynPlayer until it is closed, a song in VynMusic and a
// picture in VynPhoto, whose delete question is answered with Escape and then
// with Return; each is closed with its own close button. What they did is read
// back from the service (the player's last position, the recycle bin) and the
// disk (the photo viewer's picture cache), and no program leaves a crash report.
#include "DemoWalkTest.h"
#include "testing/support/TestHome.h"
#include "testing/support/TestMain.h"
#include "testing/support/X11Desktop.h"

#include <QDirIterator>

using namespace X11Desktop;

namespace {
constexpr int kWalkWaitMs = DemoWalkClient::kWaitMs;
// The issue this walk guards: the player used to close itself after 3 s.
constexpr int kStillPlaysMs = 10000;
// The path bar's "根目录".
const QPoint kPathRoot(352, 143);
const auto Row = DemoWalkClient::Row;
const auto IndexOf = DemoWalkClient::IndexOf;

// Whether the area shows something else within the wait than it does now.
bool AreaChanges(WId window, QRect area)
{
    const QImage first = Grab(window).copy(area);
    return QTest::qWaitFor([&] { return Grab(window).copy(area) != first; }, kWalkWaitMs);
}

// How much of VynMusic's progress slider shows as played: its dark part, on
// the slider's middle row in the bottom bar.
int PlayedWidth(const QImage &window)
{
    const int y = window.height() - 43;
    int played = 0;
    for (int x = 278; x < window.width() - 250; ++x) {
        if (qGray(window.pixel(x, y)) < 128)
            ++played;
    }
    return played;
}

// Whether the played part grows within the wait.
bool SliderMoves(WId window)
{
    const int before = PlayedWidth(Grab(window));
    return QTest::qWaitFor([&] { return PlayedWidth(Grab(window)) > before + 4; }, kWalkWaitMs);
}

// Files under the test home whose path holds the part and whose name is the name.
QStringList FilesUnderHome(const QString &pathPart, const QString &name = QString())
{
    QStringList found;
    QDirIterator it(TestHome::Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(pathPart) && (name.isEmpty() || it.fileName() == name))
            found.append(path);
    }
    return found;
}
} // namespace

class TestCompanionWalk : public DemoWalkTest
{
    Q_OBJECT

    int Logged(const QString &text) { return m_client.Logged(text); }

    // From a folder of the drive back to its top through the path bar.
    bool BackToTheTop()
    {
        const QString atRoot = QStringLiteral("SetNavPosition : 0 0");
        const int before = Logged(atRoot);
        return Click(m_main, kPathRoot)
               && QTest::qWaitFor([&] { return Logged(atRoot) > before; }, kWalkWaitMs);
    }

    // Double-clicks the top folder's entry and waits until its page is filled.
    DemoService::Entry OpenTopFolder(const QString &name)
    {
        const DemoService::Entry folder = m_service.Find(QStringLiteral("0"), name);
        const int row = IndexOf(m_client.Listed(QStringLiteral("0")), folder.id);
        const QString filled = QStringLiteral("fill data : %1 0").arg(folder.id);
        const int filledBefore = Logged(filled);
        if (row < 0 || !Click(m_main, Row(row), 2)
            || !QTest::qWaitFor([&] { return Logged(filled) > filledBefore; }, kWalkWaitMs)) {
            return {};
        }
        return folder;
    }

    // Opens the top folder, double-clicks its file of that name (its first
    // entry for an empty name) and waits for the program's window; 0 when any
    // step failed. *file is the file's entry.
    WId OpenFile(const QString &folderName,
                 const QString &fileName,
                 const QString &program,
                 DemoService::Entry *file)
    {
        const DemoService::Entry folder = OpenTopFolder(folderName);
        const QList<DemoService::Entry> entries = m_client.Listed(folder.id);
        if (folder.id.isEmpty() || entries.isEmpty())
            return 0;
        *file = fileName.isEmpty() ? entries.first() : m_service.Find(folder.id, fileName);
        const int row = IndexOf(entries, file->id);
        if (row < 0 || !Click(m_main, Row(row), 2))
            return 0;
        return WaitForProgram(program, kWalkWaitMs);
    }

    // A button of VynPhoto's tool panel, which sits in the middle of the
    // window's foot: at x in the panel.
    bool PhotoButton(WId viewer, int x)
    {
        const QImage shown = Grab(viewer);
        return Click(viewer, QPoint((shown.width() - 440) / 2 + x, shown.height() - 80));
    }

    // VynPhoto's delete button, and the key given to the question it asks,
    // on the question as the user's click made it the active window; false
    // when the question did not come, or did not go with the key.
    bool AnswerRemoval(WId viewer, const QString &key)
    {
        const QString title = QStringLiteral("信息提示");
        if (!PhotoButton(viewer, 324))
            return false;
        const WId question = WaitForWindow(title, kWalkWaitMs);
        return question != 0 && Click(question, QPoint(60, 100)) && Key(key)
               && QTest::qWaitFor([&] { return !Shows(title); }, kWalkWaitMs);
    }

    // The window's own close button, right of its title, and the program gone.
    bool CloseWith(WId window, const QString &program, QPoint fromTopRight)
    {
        const QImage shown = Grab(window);
        return Click(window, QPoint(shown.width() - fromTopRight.x(), fromTopRight.y()))
               && QTest::qWaitFor([&] { return !ProgramShows(program); }, kWalkWaitMs);
    }

private slots:
    void videoPlaysUntilClosed()
    {
        QVERIFY(m_main != 0);
        DemoService::Entry clip;
        const WId player = OpenFile(
            QStringLiteral("视频"), QStringLiteral("海边.mp4"), QStringLiteral("VynPlayer"), &clip);
        QVERIFY2(player != 0, "VynPlayer did not open");
        const QImage opened = Grab(player);
        // The middle of the video area, below the 56 px title bar.
        const QRect picture(
            opened.width() / 4, opened.height() / 4, opened.width() / 3, opened.height() / 3);
        QVERIFY2(AreaChanges(player, picture), "the video does not play");

        QTest::qWait(kStillPlaysMs);
        QVERIFY2(ProgramShows(QStringLiteral("VynPlayer")), "VynPlayer closed by itself");
        QVERIFY2(AreaChanges(player, picture), "the video stopped");
        QVERIFY(Save(player, m_pictures, QStringLiteral("companion_walk_player.png"), picture));

        QVERIFY(CloseWith(player, QStringLiteral("VynPlayer"), QPoint(29, 30)));
        // Closing reports where the user stopped.
        QTRY_VERIFY_WITH_TIMEOUT(m_service.WatchedSeconds(clip.pickCode) >= kStillPlaysMs / 1000,
                                 kWalkWaitMs);
    }

    void songPlays()
    {
        QVERIFY(BackToTheTop());
        DemoService::Entry song;
        const WId player = OpenFile(
            QStringLiteral("音乐"), QStringLiteral("晨光.mp3"), QStringLiteral("VynMusic"), &song);
        QVERIFY2(player != 0, "VynMusic did not open");
        QVERIFY2(SliderMoves(player), "the song does not play");
        QVERIFY2(SliderMoves(player), "the song stopped");
        QVERIFY(Save(player, m_pictures, QStringLiteral("companion_walk_music.png")));
        QVERIFY(CloseWith(player, QStringLiteral("VynMusic"), QPoint(31, 26)));
    }

    void pictureShows()
    {
        QVERIFY(BackToTheTop());
        DemoService::Entry first;
        const WId viewer
            = OpenFile(QStringLiteral("照片"), QString(), QStringLiteral("VynPhoto"), &first);
        QVERIFY2(viewer != 0, "VynPhoto did not open");
        // The viewer shows a picture once its file is in the cache.
        QTRY_VERIFY_WITH_TIMEOUT(
            !FilesUnderHome(QStringLiteral("/photo/thumb"), first.id).isEmpty(), kWalkWaitMs);
        QVERIFY(Save(viewer, m_pictures, QStringLiteral("companion_walk_photo.png")));
        // Escape keeps the picture; Return on the next one puts that one, and
        // only that one, into the recycle bin.
        const QList<DemoService::Entry> pictures
            = m_client.Listed(m_service.Find(QStringLiteral("0"), QStringLiteral("照片")).id);
        QVERIFY(pictures.size() > 1 && pictures.first().id == first.id);
        const QString second = pictures.at(1).id;
        QVERIFY2(AnswerRemoval(viewer, QStringLiteral("Escape")), "Escape left the question");
        QVERIFY(PhotoButton(viewer, 68));
        QVERIFY2(AnswerRemoval(viewer, QStringLiteral("Return")), "Return left the question");
        QTRY_VERIFY_WITH_TIMEOUT(m_service.RecycledIds().contains(second), kWalkWaitMs);
        QVERIFY(!m_service.RecycledIds().contains(first.id));
        QVERIFY(CloseWith(viewer, QStringLiteral("VynPhoto"), QPoint(29, 24)));
        // Its cache goes with it.
        QTRY_VERIFY_WITH_TIMEOUT(FilesUnderHome(QStringLiteral("/photo/thumb")).isEmpty(),
                                 kWalkWaitMs);
    }

    void noProgramLeftACrashReport()
    {
        const QStringList reports = FilesUnderHome(QStringLiteral(".dmp"));
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join(QLatin1Char(' '))));
    }
};

VYN_TEST_MAIN(TestCompanionWalk)
#include "tst_companionwalk.moc"
