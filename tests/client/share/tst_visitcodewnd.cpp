/*
 * Drives the visit code dialog with simulated keys and clicks, then reads its accessors and named
 * child widgets to see how it reacted. Each test slot builds its own dialog on the stack, so no
 * dialog state passes from one test to the next. The two slots ending in _data fill tables, and
 * QtTest runs the slot of the matching name once per row. Widgets without an accessor are found by
 * object name, so renaming one in the dialog breaks the tests here that look it up.
 */
#include "client/share/CVisitCodeWnd.h"
#include "common/widgets/AppFont.h"
#include "common/widgets/CLabelButton.h"
#include "testing/support/TestMain.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

class TestVisitCodeWnd : public QObject
{
    Q_OBJECT

private:
    // Searches all descendants, so the button may sit in a nested panel, but both the object name
    // and the CLabelButton type must match.
    static CLabelButton *Button(CVisitCodeWnd &dialog, const char *name)
    {
        return dialog.findChild<CLabelButton *>(QString::fromLatin1(name));
    }

    // keyClicks refuses characters outside ASCII, so each one is sent as the
    // text of a key without a key code, as an input method would.
    static void Type(QWidget *widget, const QString &text)
    {
        // Goes by UTF-16 unit, which suits the rows below: none of their characters needs a
        // surrogate pair.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            // sendEvent delivers before it returns and leaves ownership here, so the event can
            // live on the stack and the caller can read the field at once.
            QApplication::sendEvent(widget, &press);
        }
    }

private slots:
    void typingKeepsFourLettersOrDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("four") << "ab12"
                              << "ab12";
        QTest::newRow("fifth refused") << "Zx90q"
                                       << "Zx90";
        // Refused characters use up none of the four places: the dash, space and underscore drop
        // out and a, b, 1, 2 all remain.
        QTest::newRow("punctuation and spaces") << "a-b 1_2"
                                                << "ab12";
        QTest::newRow("non-ascii letters") << QStringLiteral("é码a1") << "a1";
        // Unicode classes the full-width one as a digit too, so this row fails if the filter asks
        // only whether a character is a digit.
        QTest::newRow("full-width digit") << QStringLiteral("１a") << "a";
    }
    void typingKeepsFourLettersOrDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        CVisitCodeWnd dialog(nullptr, QStringLiteral("k9m2"));
        dialog.show();
        Type(dialog.GetNewCodeEdit(), typed);
        QCOMPARE(dialog.GetNewCode(), kept);
    }

    // The new code's field has the focus when the editor opens: what the
    // user types at once lands there.
    void typingAtOnceFillsTheNewCode()
    {
        CVisitCodeWnd dialog(nullptr, QStringLiteral("k9m2"));
        dialog.show();
        // A widget has the application's focus only while its window is active, so the focus check
        // has to wait for activation.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.GetNewCodeEdit());
        // Sent to whatever holds the focus, not to the field by name, to follow the path a user's
        // keys take.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab12"));
        QCOMPARE(dialog.GetNewCode(), QStringLiteral("ab12"));
    }

    void shortCodeWarnsUntilTypingAgain()
    {
        CVisitCodeWnd dialog(nullptr, QStringLiteral("k9m2"));
        dialog.show();
        QTest::keyClicks(dialog.GetNewCodeEdit(), QStringLiteral("ab1"));
        QTest::mouseClick(Button(dialog, "ok"), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.GetWarning()->isVisible());
        // isVisible also needs the dialog itself to be showing, so these hint checks come before
        // the click that closes it.
        QVERIFY(!dialog.GetTip()->isVisible());
        QCOMPARE(dialog.GetWarning()->text(), QStringLiteral("请输入完整访问码"));
        // This key does two things: it brings the tip back in place of the warning, and it
        // completes ab1 to ab12 so that the next click on ok is accepted.
        QTest::keyClick(dialog.GetNewCodeEdit(), Qt::Key_2);
        QVERIFY(dialog.GetTip()->isVisible());
        QVERIFY(!dialog.GetWarning()->isVisible());
        QTest::mouseClick(Button(dialog, "ok"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.GetNewCode(), QStringLiteral("ab12"));
    }

    void keysAndButtonsEndTheDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("result");
        QTest::newRow("return with four") << "ab12"
                                          << "return" << false << int(QDialog::Accepted);
        QTest::newRow("enter with four") << "ab12"
                                         << "enter" << false << int(QDialog::Accepted);
        // The dialog stays open here and its result is not compared; -1 merely fills the column.
        QTest::newRow("return with three") << "ab1"
                                           << "return" << true << -1;
        // The rows that reject type a full code, so an incomplete one cannot be what kept them
        // from being accepted.
        QTest::newRow("escape") << "ab12"
                                << "escape" << false << int(QDialog::Rejected);
        QTest::newRow("cancel") << "ab12"
                                << "cancel" << false << int(QDialog::Rejected);
        QTest::newRow("title close") << "ab12"
                                     << "close" << false << int(QDialog::Rejected);
    }
    void keysAndButtonsEndTheDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(bool, open);
        QFETCH(int, result);
        CVisitCodeWnd dialog(nullptr, QString());
        dialog.show();
        QTest::keyClicks(dialog.GetNewCodeEdit(), typed);
        if (action == QLatin1String("return"))
            QTest::keyClick(dialog.GetNewCodeEdit(), Qt::Key_Return);
        else if (action == QLatin1String("enter"))
            QTest::keyClick(dialog.GetNewCodeEdit(), Qt::Key_Enter);
        else if (action == QLatin1String("escape"))
            QTest::keyClick(dialog.GetNewCodeEdit(), Qt::Key_Escape);
        else if (action == QLatin1String("cancel"))
            QTest::mouseClick(Button(dialog, "cancel"), Qt::LeftButton);
        else
            QTest::mouseClick(Button(dialog, "closeButton"), Qt::LeftButton);
        // Checked before the result because a new QDialog's result is already 0, the same as
        // Rejected; only the closed window shows that the action took effect.
        QCOMPARE(dialog.isVisible(), open);
        if (open)
            QVERIFY(dialog.GetWarning()->isVisible());
        else
            QCOMPARE(dialog.result(), result);
    }

    void showsTheCurrentCodeAndTheBatchTexts()
    {
        CVisitCodeWnd dialog(nullptr, QStringLiteral("k9m2"));
        auto *old = dialog.findChild<QLineEdit *>(QStringLiteral("oldlineEdit"));
        QCOMPARE(old->text(), QStringLiteral("k9m2"));
        QVERIFY(!old->isEnabled());
        QCOMPARE(dialog.GetTip()->text(), QStringLiteral("*新访问码统一4位，只允许输入字母和数字"));
        // Batch mode must change both the tip and the title, on a dialog that already exists.
        dialog.SetBatchMode();
        QCOMPARE(dialog.GetTip()->text(),
                 QStringLiteral("*变更后，所选分享链接将统一使用该访问码"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("titleLabel"))->text(),
                 QStringLiteral("批量变更访问码"));
    }

    // In the program's own font, wider than the tests', the hints, the
    // warning and the batch text show whole inside the dialog.
    void hintsShowWholeInTheProgramsFont()
    {
        // Put back before the first check, since a failing QVERIFY leaves the slot at once and
        // later tests would otherwise run in the program's font.
        const QFont testFont = QApplication::font();
        SetApplicationFont();
        CVisitCodeWnd dialog(nullptr, QStringLiteral("k9m2"));
        QApplication::setFont(testFont);
        // The text must fit its label and the label must end inside the dialog. right() is the
        // last pixel covered: a label at 20 that is 300 wide ends at 319 and just fits a dialog
        // 320 wide. The dialog is not shown in this test, so these are the sizes it has without
        // being shown.
        const auto whole = [&dialog](const QLabel *line) {
            const int needed = QFontMetrics(line->font()).horizontalAdvance(line->text());
            return needed <= line->width() && line->geometry().right() < dialog.width();
        };
        QVERIFY(whole(dialog.GetTip()));
        QVERIFY(whole(dialog.GetWarning()));
        dialog.SetBatchMode();
        QVERIFY(whole(dialog.GetTip()));
    }
};

VYN_TEST_MAIN(TestVisitCodeWnd)
#include "tst_visitcodewnd.moc"
