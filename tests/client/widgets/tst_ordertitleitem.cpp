/*
 * Tests a clickable column header that shows a title, a sort icon and an optional marker. Drawing
 * is checked by grabbing the cell and sampling pixels at positions derived from GetTextWidth, so
 * the font and images are set up first. A click does not change the cell's own sort state: the
 * cell asks the enclosing page for an order through onTitleStateChanged, and Page records those
 * requests.
 */
#include "client/widgets/OrderTitleItem.h"
#include "client/widgets/TextMeasures.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QSignalSpy>

namespace {
// The files page: header cells sit in a row inside it and report here.
class Page : public QWidget
{
    Q_OBJECT
public:
    QList<int> asked;

public slots:
    // No test connects the cell to this slot, and Page is local to these tests, so the cell has to
    // find it through the meta-object. The slot's name and its int parameter therefore matter.
    void onTitleStateChanged(int state) { asked.append(state); }
};

void Send(QWidget *cell, QEvent::Type type, Qt::MouseButton button = Qt::LeftButton)
{
    // A press lists its button as held and a release does not, as with real mouse events.
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(
        type, QPoint(5, 5), cell->mapToGlobal(QPoint(5, 5)), button, held, Qt::NoModifier);
    QApplication::sendEvent(cell, &event);
}

void Cross(QWidget *cell, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(cell, &event);
}

QColor Corner(QWidget *cell)
{
    // The corner is clear of title and icon, so this pixel shows the shade of the cell.
    return cell->grab().toImage().pixelColor(2, 2);
}

// A title exactly as wide as asked, in the application font.
QString TitleOfWidth(int width)
{
    // Tries n copies of one glyph followed by m of another, up to 12 each, until the measured
    // width matches. Mixing narrow and wide glyphs gives many different widths. The result is
    // empty when none fits, and the caller has to check for that.
    const QString glyphs = QStringLiteral("il1.aemW文");
    for (const QChar a : glyphs) {
        for (const QChar b : glyphs) {
            for (int n = 0; n <= 12; ++n) {
                for (int m = 0; m <= 12; ++m) {
                    const QString text = QString(n, a) + QString(m, b);
                    if (!text.isEmpty() && GetTextWidth(text) == width)
                        return text;
                }
            }
        }
    }
    return QString();
}

// Columns that hold a pixel darker than the light shades of the cell.
QList<int> DarkColumns(const QImage &image, int from, int to)
{
    QList<int> columns;
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // The hover and press shades, 240 and 238, lie well above 160 and so do not count as
            // text.
            if (qGray(image.pixel(x, y)) < 160) {
                columns.append(x);
                break;
            }
        }
    }
    return columns;
}
} // namespace

class TestOrderTitleItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        WidgetFixture::UseColorImages();
    }

    void sortIcon_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("icon");
        // The value -2 is this test's own mark for a cell on which SetState is not called; it must
        // look the same as state -1.
        QTest::newRow("fresh") << -2 << QStringLiteral("paixu_wu");
        QTest::newRow("descending") << 0 << QStringLiteral("paixu_dao");
        QTest::newRow("ascending") << 1 << QStringLiteral("paixu_zheng");
        QTest::newRow("not sorted") << -1 << QStringLiteral("paixu_wu");
    }

    void sortIcon()
    {
        QFETCH(int, state);
        QFETCH(QString, icon);
        OrderTitleItem cell;
        cell.resize(100, 30);
        cell.SetTitle(QStringLiteral("名称"));
        if (state != -2)
            cell.SetState(state);
        // The title box is the text width plus 3, followed by a gap of 5. Three pixels further on
        // lies the inside of the icon.
        const int x = GetTextWidth(QStringLiteral("名称")) + 3 + 5;
        QCOMPARE(cell.grab().toImage().pixelColor(x + 3, 15), WidgetFixture::ColorOf(icon));
    }

    void centredGeometry()
    {
        const QString title = TitleOfWidth(40);
        if (title.isEmpty())
            QSKIP("the fixed font gives no title of 40 pixels");
        OrderTitleItem cell;
        cell.resize(120, 30);
        cell.setAlignment(Qt::AlignCenter);
        cell.SetTitle(title);
        const QImage shot = cell.grab().toImage();
        const QColor icon = WidgetFixture::ColorOf(QStringLiteral("paixu_wu"));
        // The title box of 40 + 3, the gap of 5 and an icon of 6 make 54, so centring in 120
        // leaves (120 - 54) / 2 = 33 on the left. The icon starts at 33 + 43 + 5 = 81 and its last
        // column is 86.
        QCOMPARE(shot.pixelColor(81, 15), icon);
        QCOMPARE(shot.pixelColor(86, 15), icon);
        QVERIFY(shot.pixelColor(80, 15) != icon);
        QVERIFY(shot.pixelColor(87, 15) != icon);
        // The title is drawn within its box of width 43 from x = 33.
        const QList<int> text = DarkColumns(shot, 0, 81);
        QVERIFY(!text.isEmpty());
        QVERIFY(text.first() >= 33);
        QVERIFY(text.last() < 33 + 43);
    }

    void hideModeMarker()
    {
        OrderTitleItem cell;
        cell.resize(200, 30);
        cell.SetTitle(QStringLiteral("名称"));
        const int box = GetTextWidth(QStringLiteral("名称")) + 3;
        const QColor marker = WidgetFixture::ColorOf(QStringLiteral("hidemode"));
        // Sampled before hide mode is on, so the match below is known to come from the switch.
        QVERIFY(cell.grab().toImage().pixelColor(box + 37, 15) != marker);
        cell.SetHideMode(true);
        const QImage shot = cell.grab().toImage();
        QCOMPARE(shot.pixelColor(box + 37, 15), marker);
        // Text follows the marker, so dark pixels must appear to the right of it.
        QVERIFY(!DarkColumns(shot, box + 50, 200).isEmpty());
    }

    void clicks_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<int>("button");
        QTest::addColumn<QList<int>>("asked");
        QTest::newRow("fresh asks ascending")
            << -1 << false << int(Qt::LeftButton) << QList<int>{1};
        QTest::newRow("ascending asks descending")
            << 1 << false << int(Qt::LeftButton) << QList<int>{0};
        QTest::newRow("descending asks ascending")
            << 0 << false << int(Qt::LeftButton) << QList<int>{1};
        QTest::newRow("right button") << -1 << false << int(Qt::RightButton) << QList<int>{};
        QTest::newRow("plain cell") << -1 << true << int(Qt::LeftButton) << QList<int>{};
    }

    void clicks()
    {
        QFETCH(int, state);
        QFETCH(bool, plain);
        QFETCH(int, button);
        QFETCH(QList<int>, asked);
        Page page;
        auto *header = new QWidget(&page);
        auto *cell = new OrderTitleItem(header);
        cell->resize(100, 30);
        cell->SetState(state);
        cell->SetPlain(plain);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::mouseClick(cell, Qt::MouseButton(button));
        QCOMPARE(page.asked, asked);
        // The page, not the cell, decides the order.
        QCOMPARE(cell->GetState(), state);
    }

    void pressClearsTheHoverShade()
    {
        QWidget background;
        background.setStyleSheet(QStringLiteral("background:#ffffff;"));
        auto *cell = new OrderTitleItem(&background);
        cell->resize(100, 30);
        cell->SetTitle(QStringLiteral("大小"));
        // Taken before any event, as the unshaded colour to compare with after the release.
        const QColor plain = Corner(cell);
        Cross(cell, QEvent::Enter);
        QCOMPARE(Corner(cell), QColor(240, 240, 240));
        Send(cell, QEvent::MouseButtonPress);
        QCOMPARE(Corner(cell), QColor(238, 238, 238));
        Send(cell, QEvent::MouseButtonRelease);
        // The release leaves the cell unshaded although no Leave event has come yet. The hover
        // shade returns only with the next Enter.
        QCOMPARE(Corner(cell), plain);
        Cross(cell, QEvent::Leave);
        Cross(cell, QEvent::Enter);
        QCOMPARE(Corner(cell), QColor(240, 240, 240));
    }
};

VYN_TEST_MAIN(TestOrderTitleItem)
#include "tst_ordertitleitem.moc"
