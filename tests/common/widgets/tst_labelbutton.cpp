/*
 * Checks CLabelButton by what it paints and which signals it sends. Buttons are rendered with grab
 * into an image, and since the fixture gives image names their own colours, a single pixel tells
 * which state was drawn. The state tables hold lists of step words, which Apply turns into events
 * or calls on the button in order before the pixel is read. The other tests cover text, icons, the
 * badge, clicks, the cursor and the passing of presses to the parent.
 */
#include "common/widgets/CLabelButton.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

namespace {
// Sent by hand so that hovering depends neither on where the real pointer is nor on the widget
// being shown.
void Enter(QWidget *w)
{
    QEvent event(QEvent::Enter);
    QApplication::sendEvent(w, &event);
}

void Leave(QWidget *w)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

// grab also renders a widget that is not shown. For a 40x30 button QRect::center rounds down to
// (19, 14).
QColor CentreColor(QWidget *w)
{
    return w->grab().toImage().pixelColor(w->rect().center());
}

// Qt hands a mouse press that a child ignores on to its parent, so this count shows whether a
// button let its press through.
class PressCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};
} // namespace

class TestLabelButton : public QObject
{
    Q_OBJECT

private:
    // QFAIL returns from this function only. The caller's loop goes on with the next step, but the
    // test is already marked as failed, so a misspelt step cannot pass unnoticed.
    static void Apply(CLabelButton *button, const QString &step)
    {
        if (step == QLatin1String("enter"))
            Enter(button);
        else if (step == QLatin1String("leave"))
            Leave(button);
        else if (step == QLatin1String("press"))
            QTest::mousePress(button, Qt::LeftButton);
        else if (step == QLatin1String("release"))
            QTest::mouseRelease(button, Qt::LeftButton);
        else if (step == QLatin1String("check"))
            button->SetChecked(true);
        else if (step == QLatin1String("disable"))
            button->SetEnabled(false);
        else if (step == QLatin1String("reset"))
            button->ResetState();
        else
            QFAIL(qPrintable(step));
    }

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        WidgetFixture::UseColorImages();
    }

    void stateImages_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("image");
        QTest::newRow("normal") << QStringList() << "b_normal";
        // Without a button down the hover image shows, and it has to come back after a release
        // because the pointer is still inside.
        QTest::newRow("hovered") << QStringList{"enter"} << "b_hover";
        QTest::newRow("pressed") << QStringList{"enter", "press"} << "b_press";
        QTest::newRow("released") << QStringList{"enter", "press", "release"} << "b_hover";
        QTest::newRow("checked") << QStringList{"check"} << "b_press";
        // Checked and pressed share an image, and both rank above hover.
        QTest::newRow("checked wins over hover") << QStringList{"check", "enter"} << "b_press";
        QTest::newRow("left") << QStringList{"enter", "leave"} << "b_normal";
        // Three states are set before the reset, so any one that survived it would show as b_press
        // or b_hover.
        QTest::newRow("reset clears all")
            << QStringList{"check", "enter", "press", "reset"} << "b_normal";
        // Disabled ranks above all the others, even when the button was hovered and checked
        // before.
        QTest::newRow("disabled") << QStringList{"enter", "check", "disable"} << "b_disabled";
    }

    void stateImages()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, image);
        CLabelButton button;
        button.resize(40, 30);
        button.SetBackgroundImages("b_normal", "b_hover", "b_press", "b_disabled");
        // The order matters: the same words in another sequence can end in another state, as enter
        // and leave do.
        for (const QString &step : steps)
            Apply(&button, step);
        QCOMPARE(CentreColor(&button), WidgetFixture::ColorOf(image));
    }

    void disabledWithoutImagePaintsNothing()
    {
        CLabelButton button;
        button.resize(40, 30);
        // No fourth image is given. A disabled button must then not fall back to one of the other
        // three.
        button.SetBackgroundImages("b_normal", "b_hover", "b_press");
        button.SetEnabled(false);
        const QColor centre = CentreColor(&button);
        for (const char *name : {"b_normal", "b_hover", "b_press"})
            QVERIFY(centre != WidgetFixture::ColorOf(name));
    }

    void colourModeBackground_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QColor>("color");
        QTest::newRow("normal") << QStringList() << QColor(10, 20, 30);
        QTest::newRow("hover") << QStringList{"enter"} << QColor(40, 50, 60);
        QTest::newRow("pressed") << QStringList{"enter", "press"} << QColor(70, 80, 90);
        // As with images, checked uses the pressed colour.
        QTest::newRow("checked") << QStringList{"check"} << QColor(70, 80, 90);
    }

    void colourModeBackground()
    {
        QFETCH(QStringList, steps);
        QFETCH(QColor, color);
        CLabelButton button;
        button.resize(60, 26);
        // The first three are the backgrounds for normal, hover and pressed. The last two are text
        // colours and have no effect here, as no text is set.
        button.SetColors(
            QColor(10, 20, 30), QColor(40, 50, 60), QColor(70, 80, 90), Qt::white, Qt::white);
        for (const QString &step : steps)
            Apply(&button, step);
        QCOMPARE(CentreColor(&button), color);
    }

    void imageBecomesIconWithText()
    {
        CLabelButton button;
        button.resize(80, 30);
        button.SetBackgroundImages("lead", "lead", "lead");
        const QColor lead = WidgetFixture::ColorOf("lead");
        // Without text the image fills the whole button, so even the corner has its colour.
        QCOMPARE(button.grab().toImage().pixelColor(1, 1), lead);
        button.SetText("A");
        const QImage image = button.grab().toImage();
        QVERIFY(image.pixelColor(1, 1) != lead);
        // With text the image shrinks to an icon 14 pixels wide starting at x 7, so it covers
        // columns 7 to 20. Column 14 is inside, and the next two checks take 6 and 21, the first
        // columns outside.
        QCOMPARE(image.pixelColor(7 + 7, 15), lead);
        QVERIFY(image.pixelColor(6, 15) != lead);
        QVERIFY(image.pixelColor(7 + 14, 15) != lead);
    }

    void iconOnlyIsCentred()
    {
        CLabelButton button;
        button.resize(40, 30);
        button.SetIconOnly("i_normal", "i_hover", "i_press");
        // An icon-only button keeps its icon in the middle even when it is given a text.
        button.SetText("x");
        const QImage image = button.grab().toImage();
        QCOMPARE(image.pixelColor(20, 15), WidgetFixture::ColorOf("i_normal"));
        // A 14 pixel icon in 40 pixels starts at (40 - 14) / 2 = 13, so column 13 is its first and
        // 12 is still background.
        QCOMPARE(image.pixelColor(13, 15), WidgetFixture::ColorOf("i_normal"));
        QVERIFY(image.pixelColor(12, 15) != WidgetFixture::ColorOf("i_normal"));
        Enter(&button);
        QCOMPARE(CentreColor(&button), WidgetFixture::ColorOf("i_hover"));
    }

    void disabledTextIsGrey()
    {
        CLabelButton greyed;
        CLabelButton reference;
        // Both buttons start out identical, so any later difference between the images comes from
        // the disabled state alone.
        for (CLabelButton *button : {&greyed, &reference}) {
            button->resize(80, 30);
            button->SetColors(Qt::white, Qt::white, Qt::white, Qt::black, Qt::black);
            button->SetText("下载");
        }
        greyed.SetEnabled(false);
        // Makes sure that disabling changes the picture at all. Otherwise the comparison below
        // could pass with text that is never drawn.
        QVERIFY(greyed.grab().toImage() != reference.grab().toImage());
        // Painting the enabled button's text in this grey must give the very same image, which
        // fixes the exact colour and shows that nothing else changes.
        reference.SetTextColors(QColor(153, 153, 153), QColor(153, 153, 153));
        QCOMPARE(greyed.grab().toImage(), reference.grab().toImage());
    }

    void clicked_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("clicks");
        QTest::newRow("left") << int(Qt::LeftButton) << true << 1;
        // The button does not filter by mouse button, so callers get clicked for a right click
        // too.
        QTest::newRow("right also clicks") << int(Qt::RightButton) << true << 1;
        QTest::newRow("disabled") << int(Qt::LeftButton) << false << 0;
    }

    void clicked()
    {
        QFETCH(int, button);
        QFETCH(bool, enabled);
        QFETCH(int, clicks);
        CLabelButton label;
        label.resize(40, 30);
        label.SetEnabled(enabled);
        QSignalSpy spy(&label, &CLabelButton::clicked);
        // mouseClick sends a press and a release, and the pair has to count as a single click.
        QTest::mouseClick(&label, Qt::MouseButton(button));
        QCOMPARE(spy.count(), clicks);
    }

    void passMouseEventsReachesTheParent()
    {
        PressCounter parent;
        // Both buttons belong to the parent, which deletes them when it goes out of scope.
        auto *passing = new CLabelButton(&parent, true);
        auto *keeping = new CLabelButton(&parent, false);
        QTest::mousePress(passing, Qt::LeftButton);
        QCOMPARE(parent.presses, 1);
        QTest::mousePress(keeping, Qt::LeftButton);
        // Still 1: the second button was built with false and keeps the press to itself.
        QCOMPARE(parent.presses, 1);
    }

    void cursorAndHoverSignals()
    {
        CLabelButton button;
        QSignalSpy entered(&button, &CLabelButton::entered);
        QSignalSpy leaved(&button, &CLabelButton::leaved);
        Enter(&button);
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        Leave(&button);
        QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(entered.count(), 1);
        QCOMPARE(leaved.count(), 1);

        // With the hand cursor switched off, entering leaves the arrow in place.
        CLabelButton plain;
        plain.SetNoHandCursor();
        Enter(&plain);
        QCOMPARE(plain.cursor().shape(), Qt::ArrowCursor);

        CLabelButton disabled;
        // A cursor the button never sets itself, so the check can tell one that was left alone
        // from one reset to the arrow.
        disabled.setCursor(Qt::WaitCursor);
        disabled.SetEnabled(false);
        QSignalSpy none(&disabled, &CLabelButton::entered);
        Enter(&disabled);
        QCOMPARE(disabled.cursor().shape(), Qt::WaitCursor);
        QCOMPARE(none.count(), 0);
    }

    void badge()
    {
        // A new button for each count keeps one badge from influencing the next picture.
        auto render = [](int count) {
            CLabelButton button;
            button.resize(60, 30);
            button.SetColors(Qt::white, Qt::white, Qt::white, Qt::black, Qt::black);
            button.SetBadgeCount(count);
            return button.grab().toImage();
        };
        // Near the top of the 18-pixel circle at (width - 19, 2), clear of the count.
        const QPoint inCircle(60 - 10, 4);
        QCOMPARE(render(0).pixelColor(inCircle), QColor(Qt::white));
        // Zero and negative counts both draw no badge.
        QCOMPARE(render(0), render(-3));
        QCOMPARE(render(5).pixelColor(inCircle), QColor(Qt::red));
        // 99 is still written out, so it differs from 98, and 100 is the first count to change to
        // the short form.
        QVERIFY(render(99) != render(98));
        QVERIFY(render(100) != render(99));
        // Every count over 99 reads "99+".
        QCOMPARE(render(100), render(12345));
    }
};

VYN_TEST_MAIN(TestLabelButton)
#include "tst_labelbutton.moc"
