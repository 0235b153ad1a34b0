/*
 * Drives small player widgets with synthetic mouse, enter and leave events and checks the picture,
 * style sheet, value or position they end up with. Qt Test runs a slot ending in _data before its
 * namesake, then calls the namesake once per row. Button pictures are solid PNG files in a
 * temporary directory, loaded through the image source that initTestCase installs, so one pixel
 * tells which picture is on show.
 */
#include "FakePlayerWindow.h"
#include "common/widgets/WidgetHooks.h"
#include "player/controls/CLabelButton.h"
#include "player/controls/CLabelThumb.h"
#include "player/controls/CLyricWnd.h"
#include "player/controls/CMenuWidget.h"
#include "player/controls/MySlider.h"
#include "testing/support/TestMain.h"

#include <QTemporaryDir>
#include <QToolTip>

using namespace player;

namespace {
// sendEvent delivers synchronously, so the widget has handled the hover when this returns, and the
// real cursor plays no part.
void Enter(QWidget *widget)
{
    QEvent event(QEvent::Enter);
    QApplication::sendEvent(widget, &event);
}

void Leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}
} // namespace

class TestPlayerButtons : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A solid picture file, which the lookup gives by its name; its colour
    // tells which one a button shows.
    QString Picture(const QString &name, const QColor &color)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(color);
        image.save(m_dir.filePath(name));
        return name;
    }

private slots:
    void initTestCase()
    {
        // The lambda captures this and so must not outlive the test object, which is why
        // cleanupTestCase swaps it for an empty source.
        WidgetHooks::SetImageSource(
            [this](const QString &name) { return QPixmap(m_dir.filePath(name)); });
    }

    void cleanupTestCase() { WidgetHooks::SetImageSource({}); }

    void setTypeStoresOnlyWhatChanged()
    {
        CLabelButton button;
        const QString red = Picture(QStringLiteral("red.png"), Qt::red);
        // One picture serves for the three states, so the checks don't depend on the state the
        // button is in.
        button.SetBackgroundImages(red, red, red);
        button.SetType(-1);
        QCOMPARE(button.CurrentImage().toImage().pixelColor(0, 0), QColor(Qt::red));
        button.SetType(7);
        QCOMPARE(button.GetType(), 7);
        QCOMPARE(button.CurrentImage().toImage().pixelColor(0, 0), QColor(Qt::red));
    }

    void hoverShowsImageAndTip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("hoverImage");
        QTest::addColumn<bool>("tip");
        QTest::newRow("image button") << QString() << false << true << true;
        QTest::newRow("full screen: no tip") << QString() << true << true << false;
        QTest::newRow("images with a text: neither") << "abc" << false << false << false;
    }

    void hoverShowsImageAndTip()
    {
        QFETCH(QString, text);
        QFETCH(bool, fullScreen);
        QFETCH(bool, hoverImage);
        QFETCH(bool, tip);
        FakePlayerWindow window;
        window.fullScreen = fullScreen;
        CLabelButton button;
        button.resize(20, 20);
        button.show();
        button.SetBackgroundImages(Picture(QStringLiteral("n.png"), Qt::red),
                                   Picture(QStringLiteral("h.png"), Qt::green),
                                   Picture(QStringLiteral("p.png"), Qt::blue));
        button.SetText(text);
        button.SetTipText(QStringLiteral("播放下一集"));
        Enter(&button);
        const QColor shown = button.CurrentImage().toImage().pixelColor(0, 0);
        QCOMPARE(shown, hoverImage ? QColor(Qt::green) : QColor(Qt::red));
        // For rows without a tip this passes when no tooltip is visible or when the visible one
        // holds another text.
        QCOMPARE(QToolTip::isVisible() && QToolTip::text() == QStringLiteral("播放下一集"), tip);
        Leave(&button);
        // A tooltip can linger briefly after the leave event, so this polls instead of checking
        // once.
        QTRY_VERIFY(!QToolTip::isVisible());
        QCOMPARE(button.CurrentImage().toImage().pixelColor(0, 0), QColor(Qt::red));
    }

    void colorsGoIntoTheStyleSheet()
    {
        CLabelButton button;
        button.SetColors(
            QColor(70, 70, 70), QColor(39, 119, 248), QColor(39, 119, 248), Qt::white, Qt::white);
        // Colours are written as alpha, red, green, blue in hex: 70 is 46, and 39, 119, 248 become
        // 27, 77, f8 for the hover check below.
        QVERIFY(button.styleSheet().contains(QStringLiteral("background-color:#ff464646")));
        Enter(&button);
        QVERIFY(button.styleSheet().contains(QStringLiteral("background-color:#ff2777f8")));
        QSignalSpy clicked(&button, &CLabelButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
    }

    void sliderJumpsToThePress()
    {
        MySlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        // Without a page step the usual paging of a groove press moves nothing, so the new value
        // has to come from the jump.
        slider.setPageStep(0);
        slider.resize(211, 18);
        slider.show();
        QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, 9));
        QCOMPARE(slider.value(), 50);
        // A press on the handle keeps the value.
        QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, 9));
        // A jump to 100 gave 50, so 104 would give 52 on the same scale; a value still at 50 shows
        // that none took place.
        QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(104, 9));
        QCOMPARE(slider.value(), 50);
        QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(104, 9));
    }

    void separatorKeepsItsColourOnHover()
    {
        CMenuWidget separator(nullptr, 0);
        separator.SetSeparator(true, true);
        const QString style = separator.styleSheet();
        Enter(&separator);
        QCOMPARE(separator.styleSheet(), style);
        // An ordinary entry is the counterpart: it has to change on the same event, which shows
        // that Enter does have an effect on this widget.
        CMenuWidget entry(nullptr, 1);
        entry.SetItem(QStringLiteral("退出"), QString(), QStringLiteral("Q"));
        Enter(&entry);
        QVERIFY(entry.styleSheet().contains(QStringLiteral("#9acdfe")));
        Leave(&entry);
        QVERIFY(entry.styleSheet().contains(QStringLiteral("#ffffff")));
    }

    void thumbFitsItsPicture_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("small picture keeps its size") << QSize(20, 10) << QRect(11, 16, 20, 10);
        // The height sets the scale, 42 / 84, so the width of 21 becomes 10.5 and is cut to 10;
        // centring gives x = (42 - 10) / 2 = 16.
        QTest::newRow("tall picture scaled to the height") << QSize(21, 84) << QRect(16, 0, 10, 42);
        QTest::newRow("wide picture scaled to the width") << QSize(84, 21) << QRect(0, 16, 42, 10);
    }

    void thumbFitsItsPicture()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, placed);
        QCOMPARE(CLabelThumb::PictureRect(picture, QSize(42, 42)), placed);
    }

    void subtitleLabelStaysInsideItsBounds_data()
    {
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<QPoint>("placed");
        // The label starts at (100, 300) and is 300 by 40 in an area of 800 by 600. Its top may
        // lie from 56 to 486, where its bottom edge meets 526, and its left from 0 to 500.
        QTest::newRow("inside") << QPoint(10, -20) << QPoint(110, 280);
        QTest::newRow("up past the title bar") << QPoint(0, -500) << QPoint(100, 56);
        QTest::newRow("down past the bottom bar") << QPoint(0, 500) << QPoint(100, 526 - 40);
        QTest::newRow("right past the edge") << QPoint(900, 0) << QPoint(800 - 300, 300);
        QTest::newRow("left past the edge") << QPoint(-900, 0) << QPoint(0, 300);
    }

    void subtitleLabelStaysInsideItsBounds()
    {
        QFETCH(QPoint, travel);
        QFETCH(QPoint, placed);
        FakePlayerWindow window;
        QWidget area;
        area.resize(800, 600);
        auto *label = new CLyricWnd(&area);
        label->setGeometry(100, 300, 300, 40);
        area.show();
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // The event is built by hand so that it reports the left button as held. Local and global
        // points shift by the same travel, so either gives the same drag distance.
        QMouseEvent move(QEvent::MouseMove,
                         QPointF(5, 5) + travel,
                         label->mapToGlobal(QPoint(5, 5)) + travel,
                         Qt::NoButton,
                         Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(label, &move);
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5) + travel);
        QCOMPARE(label->pos(), placed);
        QCOMPARE(window.subtitleRecords, 1);
    }
};

VYN_TEST_MAIN(TestPlayerButtons)
#include "tst_playerbuttons.moc"
