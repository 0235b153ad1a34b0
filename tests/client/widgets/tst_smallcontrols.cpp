/*
 * Checks a few small widgets: a line edit inside a dialog, a button that shortens its text, and
 * the placing of a main window's title buttons. Each test builds its own widgets; the fixed font
 * and coloured images set in initTestCase are shared.
 */
#include "client/widgets/BaseMainWindow.h"
#include "client/widgets/CustomButton.h"
#include "client/widgets/myLineEdit.h"
#include "common/widgets/CBaseDialog.h"
#include "common/widgets/CLabelButton.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QVBoxLayout>

class TestSmallControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        WidgetFixture::UseColorImages();
    }

    void returnInALineEditKeepsTheDialogOpen()
    {
        CBaseDialog dialog;
        auto *edit = new myLineEdit(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        edit->setFocus();
        QSignalSpy returned(edit, &QLineEdit::returnPressed);
        // Return must reach the edit's own signal without closing the dialog. Escape, sent to the
        // same edit below, still closes it.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(returned.count(), 1);
        QVERIFY(dialog.isVisible());
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }

    void customButtonElidesAtItsMaximum()
    {
        CustomButton button;
        button.SetIcon(QStringLiteral("download"));
        button.SetText(QStringLiteral("下载到本地文件夹并打开所在位置"));
        button.SetMaxWidth(100);
        QCOMPARE(button.AdjustWidth(), 100);
        QCOMPARE(button.width(), 100);
        QVERIFY(button.GetShownText().endsWith(QChar(0x2026)));
        // The text may use what the maximum leaves after the icon and margins: 100 - 15 - 14 = 71
        // pixels, with the ellipsis included.
        QVERIFY(QFontMetrics(QApplication::font()).horizontalAdvance(button.GetShownText())
                <= 100 - 15 - 2 * 7);
        button.SetMaxWidth(5);
        button.SetText(QString());
        // Without text the button is 12 wide even though the maximum is 5, so the maximum does not
        // shrink it below that.
        QCOMPARE(button.AdjustWidth(), 12);
    }

    void mainWindowButtonsFollowTheWidth()
    {
        BaseMainWindow window;
        window.resize(960, 640);
        auto *close = window.findChild<CLabelButton *>(QStringLiteral("closeButton"));
        auto *max = window.findChild<CLabelButton *>(QStringLiteral("maximizeButton"));
        auto *min = window.findChild<CLabelButton *>(QStringLiteral("minimizeButton"));
        window.show();
        // Right edges are measured from the window's right side: the close button ends 20 pixels
        // in (960 - 20 = 940), and each next one ends 37 further left, at 903 and 866.
        QCOMPARE(close->x() + close->width(), 940);
        QCOMPARE(max->x() + max->width(), 903);
        QCOMPARE(min->x() + min->width(), 866);
        window.resize(800, 600);
        QCOMPARE(close->x() + close->width(), 780);
        // Hiding the maximize button closes the gap: the minimize button moves into its place, 780
        // - 37 = 743.
        window.HideTitleButtons(false, true, false);
        QCOMPARE(min->x() + min->width(), 743);
    }
};

VYN_TEST_MAIN(TestSmallControls)
#include "tst_smallcontrols.moc"
