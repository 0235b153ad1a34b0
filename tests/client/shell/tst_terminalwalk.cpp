// A newcomer's terminal at the client's default level: signed in, a video
// played in VynPlayer and a file downloaded, what the client and the programs
// it started wrote holds no request parameter, no signed address and none of
// Qt's warnings about how the requests are made.
#include "DemoWalkTest.h"
#include "testing/support/TestHome.h"
#include "testing/support/TestMain.h"
#include "testing/support/X11Desktop.h"

#include <QDirIterator>
#include <QRegularExpression>

using namespace X11Desktop;

namespace {
constexpr int kWalkWaitMs = DemoWalkClient::kWaitMs;
const QColor kFolderYellow(0xFF, 0xD0, 0x5C);
// The context menu opens at the pointer; "下载" is its second 30-pixel entry.
const QPoint kDownloadEntry(75, 46);
const auto Row = DemoWalkClient::Row;
const auto IndexOf = DemoWalkClient::IndexOf;

// Where a row's icon is painted on the files page.
QRect IconOf(int row)
{
    const QPoint middle = Row(row);
    return QRect(280, middle.y() - 17, 30, 30);
}

bool Painted(const QImage &image, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 200)
                return true;
        }
    }
    return false;
}

// The test clips' colour bars show, not the black screen or the loading
// animation: a twentieth of the area in strong colours.
bool ShowsVideo(const QImage &picture)
{
    int strong = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = QColor::fromRgb(picture.pixel(x, y));
            if (colour.hsvSaturation() > 150 && colour.value() > 100)
                ++strong;
        }
    }
    return strong * 20 > picture.width() * picture.height();
}

// The file of that name and size under the test home.
bool Downloaded(const QString &name, qint64 size)
{
    QDirIterator it(TestHome::Path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() == name && it.fileInfo().size() == size)
            return true;
    }
    return false;
}
} // namespace

class TestTerminalWalk : public DemoWalkTest
{
    Q_OBJECT

    DemoService::Entry m_folder;
    DemoService::Entry m_clip;

public:
    TestTerminalWalk() { m_client.SetLogged(false); }

private slots:
    void videoPlays()
    {
        QVERIFY(m_main != 0);
        m_folder = m_service.Find(QStringLiteral("0"), QStringLiteral("视频"));
        const int row = IndexOf(m_client.Listed(QStringLiteral("0")), m_folder.id);
        QVERIFY(row >= 0);
        QVERIFY(Click(m_main, Row(row), 2));
        // The folder's files replace the top folder's folders.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QImage shown = Grab(m_main);
                         return Painted(shown, IconOf(0))
                                && !HasColour(shown, IconOf(0), kFolderYellow, 30);
                     },
                     kWalkWaitMs),
                 "the folder's files did not show");
        m_clip = m_service.Find(m_folder.id, QStringLiteral("海边.mp4"));
        const int clip = IndexOf(m_client.Listed(m_folder.id), m_clip.id);
        QVERIFY(clip >= 0);
        QVERIFY(Click(m_main, Row(clip), 2));
        const WId player = WaitForProgram(QStringLiteral("VynPlayer"), kWalkWaitMs);
        QVERIFY2(player != 0, "VynPlayer did not open");
        const QImage opened = Grab(player);
        const QRect picture(
            opened.width() / 4, opened.height() / 4, opened.width() / 3, opened.height() / 3);
        QVERIFY2(
            QTest::qWaitFor([&] { return ShowsVideo(Grab(player).copy(picture)); }, kWalkWaitMs),
            "the video does not show");
        QVERIFY(Click(player, QPoint(opened.width() - 29, 30)));
        QVERIFY(QTest::qWaitFor([] { return !ProgramShows(QStringLiteral("VynPlayer")); },
                                kWalkWaitMs));
        // Closing reports where the user stopped.
        QTRY_VERIFY_WITH_TIMEOUT(m_service.WatchedSeconds(m_clip.pickCode) >= 0, kWalkWaitMs);
    }

    void fileDownloads()
    {
        const int row = IndexOf(m_client.Listed(m_folder.id), m_clip.id);
        QVERIFY(row >= 0);
        QVERIFY(Click(m_main, Row(row)));
        const int windows = VisibleWindowIds(m_client.ProcessId()).size();
        QVERIFY(RightClick(m_main, Row(row)));
        // The menu is a window of its own: wait for it before choosing.
        QTRY_VERIFY_WITH_TIMEOUT(VisibleWindowIds(m_client.ProcessId()).size() > windows,
                                 kWalkWaitMs);
        QVERIFY(Click(m_main, Row(row) + kDownloadEntry));
        QTRY_VERIFY_WITH_TIMEOUT(Downloaded(m_clip.name, m_clip.size), kWalkWaitMs);
    }

    void terminalHoldsNoRequestDetails()
    {
        const QString output = m_client.Output();
        // An address with a query: a request's parameters or a signed address.
        const QRegularExpression query(QStringLiteral("[a-z]+://[^\\s'\"]*\\?"));
        QVERIFY2(!query.match(output).hasMatch(), qPrintable(query.match(output).captured()));
        for (const QString &detail : {m_clip.pickCode,
                                      QStringLiteral("pickcode"),
                                      QStringLiteral("user_id"),
                                      QStringLiteral("content-type missing"),
                                      QStringLiteral("deprecated")}) {
            QVERIFY2(!output.contains(detail, Qt::CaseInsensitive),
                     qPrintable(detail + '\n' + output));
        }
    }
};

VYN_TEST_MAIN(TestTerminalWalk)
#include "tst_terminalwalk.moc"
