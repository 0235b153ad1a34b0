/*
 * Clicks the viewer's widgets directly and checks signals, enabled states and positions. For the
 * panel, a PanelOwner is both parent and receiver: a click travels from the button through the
 * panel to one of its slots, which adds a line to a list that the test compares. The box tests
 * measure the layout without opening the box, except for execResult, which runs it modally.
 */
#include "common/widgets/WidgetHooks.h"
#include "photo/CControlPanel.h"
#include "photo/CLabelButton.h"
#include "photo/MyMessageBox.h"
#include "photo/PhotoResources.h"
#include "testing/support/TestMain.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

using photo::CControlPanel;
using PhotoButton = photo::CLabelButton;
using photo::MyMessageBox;

// Stands in for the photo window: the slots the panel connects to.
class PanelOwner : public QWidget
{
    Q_OBJECT
public:
    // The slots' calls in the order they came, as a name and, where there is one, the argument.
    QStringList calls;
public slots:
    // A bool is written as a number, so true gives "scale 1" and false "scale 0".
    void OnScale(bool larger) { calls << QStringLiteral("scale %1").arg(larger); }
    void OnAdjustWnd(bool adjust) { calls << QStringLiteral("adjust %1").arg(adjust); }
    void OnRotate(bool right) { calls << QStringLiteral("rotate %1").arg(right); }
    void OnTurnPage(bool next) { calls << QStringLiteral("page %1").arg(next); }
    void OnRemove() { calls << QStringLiteral("remove"); }
    void OnDownLoad() { calls << QStringLiteral("download"); }
    void OnViewOrigin() { calls << QStringLiteral("origin"); }
};

// The photo viewer's button, its panel and its confirm box.
class TestPhotoWidgets : public QObject
{
    Q_OBJECT

    static void Click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
    {
        // Sends a press and a release near the top-left corner, a point that lies inside even the
        // smallest button used here, 24 x 24.
        QTest::mouseClick(widget, button, {}, QPoint(5, 5));
    }

private slots:
    void initTestCase() { InitPhotoResources(); }

    void releaseOfAnyButtonClicks_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("clicks");
        QTest::newRow("left") << true << int(Qt::LeftButton) << 1;
        // The right button counts as a click just like the left one.
        QTest::newRow("right") << true << int(Qt::RightButton) << 1;
        QTest::newRow("disabled") << false << int(Qt::LeftButton) << 0;
    }

    void releaseOfAnyButtonClicks()
    {
        QFETCH(bool, enabled);
        QFETCH(int, button);
        PhotoButton label;
        label.resize(24, 24);
        label.SetEnabled(enabled);
        QSignalSpy clicks(&label, &PhotoButton::clicked);
        Click(&label, Qt::MouseButton(button));
        // The cast is there because QTEST needs the same type as the int column.
        QTEST(int(clicks.size()), "clicks");
    }

    // A button's pictures are named without their scale, which the lookup
    // adds (the rule's rows: tst_imagescale); at this screen's, the photo
    // viewer's own.
    void buttonPictureAtTheScreensScale()
    {
        QVERIFY(!WidgetHooks::ScaledImage(QStringLiteral("fangda")).isNull());
    }

    // Every button of the panel sends its signal; loading stops all but
    // paging, download and remove.
    void panelButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("whileLoading");
        // The last column tells whether the button still works while a picture loads. The fit
        // button has no row, as it starts hidden; fitAndNaturalSwap covers it.
        QTest::newRow("backward") << "backward"
                                  << "page 0" << true;
        QTest::newRow("forward") << "forward"
                                 << "page 1" << true;
        QTest::newRow("right") << "right"
                               << "rotate 1" << false;
        QTest::newRow("left") << "left"
                              << "rotate 0" << false;
        QTest::newRow("larger") << "larger"
                                << "scale 1" << false;
        QTest::newRow("smaller") << "smaller"
                                 << "scale 0" << false;
        QTest::newRow("originsize") << "originsize"
                                    << "adjust 0" << false;
        QTest::newRow("download") << "download"
                                  << "download" << true;
        QTest::newRow("remove") << "remove"
                                << "remove" << true;
        QTest::newRow("origin") << "origin"
                                << "origin" << false;
    }

    void panelButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, call);
        QFETCH(bool, whileLoading);
        PanelOwner owner;
        // The owner deletes the panel as its child, so the test does not.
        auto *panel = new CControlPanel(&owner);
        panel->resize(440, 40);
        Click(panel->Button(button));
        QCOMPARE(owner.calls, QStringList{call});
        owner.calls.clear();
        panel->SetLoading();
        // In the "originsize" row the first click has swapped this pair. Putting it back makes the
        // second click start from the same state, so a missing call is due to loading.
        panel->Button(QStringLiteral("adjustwnd"))->hide();
        panel->Button(QStringLiteral("originsize"))->show();
        Click(panel->Button(button));
        QCOMPARE(owner.calls, whileLoading ? QStringList{call} : QStringList());
    }

    void fitAndNaturalSwap()
    {
        PanelOwner owner;
        auto *panel = new CControlPanel(&owner);
        panel->resize(440, 40);
        PhotoButton *natural = panel->Button(QStringLiteral("originsize"));
        PhotoButton *fit = panel->Button(QStringLiteral("adjustwnd"));
        // The owner is never shown, so isVisible would be false for both buttons; isHidden reports
        // the state set on the button itself.
        QVERIFY(!natural->isHidden());
        QVERIFY(fit->isHidden());
        Click(natural);
        QVERIFY(natural->isHidden());
        QVERIFY(!fit->isHidden());
        Click(fit);
        QCOMPARE(owner.calls, QStringList({"adjust 0", "adjust 1"}));
        QVERIFY(!natural->isHidden());
        // The panel can also be switched from code, without a click, and must end with the same
        // pair of states.
        panel->ShowAdjustWndButton(true);
        QVERIFY(natural->isHidden());
        QVERIFY(!fit->isHidden());
    }

    void fullSizeButtonWaitsForTheNextPicture()
    {
        PanelOwner owner;
        auto *panel = new CControlPanel(&owner);
        panel->resize(440, 40);
        PhotoButton *origin = panel->Button(QStringLiteral("origin"));
        QCOMPARE(origin->Text(), QStringLiteral("原图"));
        Click(origin);
        // The click turns the button off. SetPictureReady(1) frees the other buttons but not this
        // one; SetPictureReady(0) frees it as well.
        QVERIFY(!origin->isEnabled());
        panel->SetPictureReady(1);
        QVERIFY(!origin->isEnabled());
        QVERIFY(panel->Button(QStringLiteral("larger"))->isEnabled());
        panel->SetPictureReady(0);
        QVERIFY(origin->isEnabled());
        panel->SetFileButtonsEnabled(false);
        for (const char *name : {"backward", "forward", "download", "remove"})
            QVERIFY(!panel->Button(QString::fromLatin1(name))->isEnabled());
        // Turning off the file buttons leaves those that act on the picture alone.
        QVERIFY(panel->Button(QStringLiteral("right"))->isEnabled());
    }

    void panelKeepsItsRowWhenResized()
    {
        PanelOwner owner;
        auto *panel = new CControlPanel(&owner);
        // A hidden widget gets its resize event only when it is shown, so the owner is shown
        // before the panel is resized.
        owner.show();
        panel->resize(900, 80);
        // The row keeps fixed places: 8 and 10 centre buttons 24 and 20 high in a panel 40 high,
        // and they stay so at 80. Just the background follows the new size.
        QCOMPARE(panel->Button(QStringLiteral("remove"))->geometry(), QRect(312, 8, 24, 24));
        QCOMPARE(panel->Button(QStringLiteral("origin"))->geometry(), QRect(366, 10, 44, 20));
        QCOMPARE(panel->findChild<QWidget *>(QStringLiteral("pic"))->geometry(),
                 QRect(0, 0, 900, 80));
    }

    void boxWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("short") << "删除？" << 330;
        // Sixty characters do not fit the narrow box, so it widens to 500.
        QTest::newRow("long") << QString(60, QChar(0x5220)) << 500;
    }

    void boxWidth()
    {
        QFETCH(QString, text);
        MyMessageBox box(QStringLiteral("信息提示"), text);
        QTEST(box.width(), "width");
        QCOMPARE(box.height(), 200);
        // Leaves 16 to the right and below: in a box 330 wide the button spans 254 to 313, and 158
        // + 26 is 184 of 200.
        QCOMPARE(box.ConfirmButton()->geometry(), QRect(box.width() - 76, 158, 60, 26));
        // QRect's right() is the last pixel inside, hence the extra 1 for a gap of 10: at 330 it
        // is 243, and the confirm button starts at 254.
        QCOMPARE(box.CancelButton()->geometry().right(), box.width() - 76 - 10 - 1);
    }

    void detailNarrowsTheGap()
    {
        MyMessageBox box(QStringLiteral("信息提示"),
                         QStringLiteral("确认要删除选中的文件到回收站？"));
        // The 1 is taken off because right() is still part of the icon; what remains is the free
        // space between icon and text.
        const int textLeftWithout = box.TextLabel()->x() - box.Icon()->geometry().right() - 1;
        QCOMPARE(textLeftWithout, 10);
        box.SetDetailText(QStringLiteral("删除的文件可在15天内从回收站还原，回收站不占云空间哦。"));
        QVERIFY(!box.DetailLabel()->isHidden());
        QCOMPARE(box.TextLabel()->x() - box.Icon()->geometry().right() - 1, 5);
        QCOMPARE(box.DetailLabel()->y(), box.Icon()->y() + 30 + 5);
        QVERIFY(box.DetailLabel()->width() <= box.width() - 80);
        // An empty detail hides the label and must also restore the wide gap, so the box can be
        // switched both ways.
        box.SetDetailText(QString());
        QVERIFY(box.DetailLabel()->isHidden());
        QCOMPARE(box.TextLabel()->x() - box.Icon()->geometry().right() - 1, 10);
    }

    void execResult_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("confirm") << "confirm" << 1;
        QTest::newRow("cancel") << "cancel" << 0;
        // Closing the box without a choice counts as a cancel.
        QTest::newRow("closed") << "close" << 0;
    }

    void execResult()
    {
        QFETCH(QString, action);
        MyMessageBox box(QStringLiteral("信息提示"), QStringLiteral("确认？"));
        // Exec does not return until the box is done, so the action is queued first and runs
        // inside the box's own event loop. The captured references stay valid, as Exec returns
        // before they go out of scope.
        QTimer::singleShot(0, &box, [&] {
            if (action == QLatin1String("confirm"))
                Click(box.ConfirmButton());
            else if (action == QLatin1String("cancel"))
                Click(box.CancelButton());
            else
                box.close();
        });
        QTEST(box.Exec(), "result");
        QVERIFY(box.isHidden());
    }
};

VYN_TEST_MAIN(TestPhotoWidgets)
#include "tst_photowidgets.moc"
