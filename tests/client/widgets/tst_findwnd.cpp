/*
 * Tests the find bar inside a small host window: stepping through matches, closing, its two
 * layouts and the fitting of the match count text. View builds the window and the bar, and the
 * tests reach the bar's children by object name. Keyboard tests need the window to be active, so
 * they check View's flag before relying on focus. Searches are observed through the find signal,
 * which carries the text and a direction of 1 for forward or -1 for back and is not sent for empty
 * text.
 */
#include "client/widgets/CFindWnd.h"
#include "common/widgets/CLabelButton.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace {
// A folder view's stand-in with the bar at its top-right corner.
struct View
{
    // The bar belongs to the widget as its child and is destroyed with it. Waiting for activation
    // comes last, once the window is shown; it can time out, so the result is kept for the test to
    // check.
    View()
    {
        widget.resize(600, 400);
        bar = new CFindWnd(&widget);
        bar->move(widget.width() - bar->width(), 0);
        bar->show();
        widget.show();
        active = QTest::qWaitForWindowActive(&widget);
    }

    template<typename T>
    T *Child(const char *name) const
    {
        return bar->findChild<T *>(QString::fromLatin1(name));
    }

    QWidget widget;
    CFindWnd *bar;
    bool active;
};
// Counts the key presses that reach it from its children.
class KeyCounter : public QObject
{
public:
    int presses = 0;

protected:
    // Returning false lets the event carry on, so counting does not change what the window does
    // with the key.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};
} // namespace

class TestFindWnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WidgetFixture::UseFixedFont(); }

    void stepButtons_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("finds");
        QTest::addColumn<int>("direction");
        QTest::newRow("next") << QStringLiteral("报告") << QStringLiteral("next") << 1 << 1;
        QTest::newRow("last") << QStringLiteral("报告") << QStringLiteral("last") << 1 << -1;
        // With no find expected, the direction column is never read and its 0 is only a filler.
        QTest::newRow("next, empty text") << QString() << QStringLiteral("next") << 0 << 0;
        QTest::newRow("last, empty text") << QString() << QStringLiteral("last") << 0 << 0;
    }

    void stepButtons()
    {
        QFETCH(QString, text);
        QFETCH(QString, button);
        QFETCH(int, finds);
        QFETCH(int, direction);
        View view;
        QVERIFY(view.active);
        view.Child<QLineEdit>("lineEdit")->setText(text);
        QSignalSpy spy(view.bar, &CFindWnd::find);
        // The temporary byte array lives until the end of the whole statement, so the pointer
        // stays valid while Child() looks the button up.
        QTest::mouseClick(view.Child<CLabelButton>(button.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(spy.count(), finds);
        if (finds > 0) {
            QCOMPARE(spy.at(0).at(0).toString(), text);
            QCOMPARE(spy.at(0).at(1).toInt(), direction);
        }
    }

    void returnFindsForwardAndDropsFocus_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("finds");
        QTest::newRow("with text") << QStringLiteral("预算") << 1;
        QTest::newRow("empty") << QString() << 0;
    }

    void returnFindsForwardAndDropsFocus()
    {
        QFETCH(QString, text);
        QFETCH(int, finds);
        View view;
        QVERIFY(view.active);
        auto *edit = view.Child<QLineEdit>("lineEdit");
        edit->setFocus();
        // Focus may arrive only after events are processed. Confirming it first gives the last
        // check meaning, since an edit that never had focus would pass it.
        QTRY_VERIFY(edit->hasFocus());
        edit->setText(text);
        QSignalSpy spy(view.bar, &CFindWnd::find);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(spy.count(), finds);
        if (finds > 0)
            QCOMPARE(spy.at(0), QVariantList({text, 1}));
        // Focus is dropped even when the text is empty and no search is sent.
        QVERIFY(!edit->hasFocus());
    }

    void closeButtonHides()
    {
        View view;
        QVERIFY(view.active);
        QTest::mouseClick(view.Child<CLabelButton>("close"), Qt::LeftButton);
        QVERIFY(view.bar->isHidden());
    }

    // Escape in the find text closes the bar as its close button does, and
    // goes no further: a picker around it would take it as its own.
    void escapeClosesTheBarOnly()
    {
        View view;
        QVERIFY(view.active);
        KeyCounter around;
        // Watching the host and not the edit counts only presses that were passed up through the
        // parents. A press the bar accepts stops before it gets here.
        view.widget.installEventFilter(&around);
        QSignalSpy shown(view.bar, &CFindWnd::shownChanged);
        auto *edit = view.Child<QLineEdit>("lineEdit");
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(view.bar->isHidden());
        QCOMPARE(around.presses, 0);
        // Hiding must be announced exactly once, not once for the key and again for the hide.
        QCOMPARE(shown.count(), 1);
    }

    void compactLayout()
    {
        View view;
        // In a column 245 wide the three buttons stand 30 apart, at 158, 188 and 218. The layout
        // is requested explicitly after both the size and the mode are set, since it depends on
        // the two together.
        view.bar->resize(245, 30);
        view.bar->SetCompact(true);
        view.bar->UpdateLayout();
        QCOMPARE(view.Child<CLabelButton>("last")->x(), 158);
        QCOMPARE(view.Child<CLabelButton>("next")->x(), 188);
        QCOMPARE(view.Child<CLabelButton>("close")->x(), 218);
        QCOMPARE(view.Child<QWidget>("widget")->geometry(), QRect(0, 0, 245, 30));
        // The count shows in a column too, between the text and the buttons.
        const QRect position = view.Child<QLabel>("position")->geometry();
        QVERIFY(!view.Child<QLabel>("position")->isHidden());
        // Comparing right edges with left edges proves that text, count and buttons follow one
        // another without overlapping, whatever exact widths the compact layout picks.
        QVERIFY(view.Child<QLineEdit>("lineEdit")->geometry().right() < position.left());
        QVERIFY(position.right() < 158);

        // Going back to the wide form has to undo every move the compact layout made, so the exact
        // original places are checked and not just the order.
        view.bar->resize(347, 30);
        view.bar->SetCompact(false);
        view.bar->UpdateLayout();
        QVERIFY(!view.Child<QLabel>("position")->isHidden());
        QCOMPARE(view.Child<QWidget>("widget")->geometry(), QRect(0, 0, 347, 30));
        // Back in the form's places.
        QCOMPARE(view.Child<QLineEdit>("lineEdit")->geometry(), QRect(9, 5, 146, 20));
        QCOMPARE(view.Child<QLabel>("position")->geometry(), QRect(164, 5, 90, 20));
        QCOMPARE(view.Child<CLabelButton>("last")->x(), 268);
        QCOMPARE(view.Child<CLabelButton>("close")->x(), 314);
    }

    void positionFont()
    {
        View view;
        auto *position = view.Child<QLabel>("position");
        // The application font's size is the upper limit: a short count such as 1/3 is shown at it
        // unchanged.
        const int appSize = QApplication::font().pointSize();

        view.bar->SetPosition(QStringLiteral("1/3"));
        QCOMPARE(position->text(), QStringLiteral("1/3"));
        QCOMPARE(position->font().pointSize(), appSize);

        const QString longer = QStringLiteral("第 12 项，共 345 项");
        view.bar->SetPosition(longer);
        const int shrunk = position->font().pointSize();
        QVERIFY(shrunk < appSize);
        QVERIFY(shrunk >= 5);
        // The size chosen is the largest that fits, unless the floor stops it.
        QFont bigger = position->font();
        bigger.setPointSize(shrunk + 1);
        // Two pixels of the label's width are kept free. The check also holds at the floor,
        // because the size only gets down to 5 if 6 was still too wide.
        QVERIFY(QFontMetrics(bigger).horizontalAdvance(longer) > position->width() - 2);

        // A text this long drives the size down to the floor of 5 points, where shrinking stops.
        view.bar->SetPosition(QStringLiteral("没有找到与搜索条件匹配的文件，请换一个关键字再试"));
        QCOMPARE(position->font().pointSize(), 5);
    }

    void positionFloorForTinyApplicationFont()
    {
        const QFont saved = QApplication::font();
        QFont tiny = saved;
        tiny.setPointSize(4);
        // Set before the View is built, so that the bar works from an application size of 4,
        // already below the floor. The size must then go up to 5.
        QApplication::setFont(tiny);
        View view;
        view.bar->SetPosition(QStringLiteral("1/3"));
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave the tiny font to whatever runs next.
        QApplication::setFont(saved);
        QCOMPARE(view.Child<QLabel>("position")->font().pointSize(), 5);
    }
};

VYN_TEST_MAIN(TestFindWnd)
#include "tst_findwnd.moc"
