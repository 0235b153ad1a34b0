/*
 * Drives the real widgets of the security-key prompt with synthetic keys and clicks, then reads
 * back the dialog's result, its key and its warning label. The dialogs are shown but not run
 * modally, so a test goes on as soon as the click or key has been handled. The *_data slots feed
 * rows to the test of the same name, and a fresh dialog is built for each attempt, so no result or
 * warning carries over.
 */
#include "client/login/SafeVerifyWnd.h"
#include "common/widgets/CLabelButton.h"
#include "testing/support/TestMain.h"

#include <QLabel>
#include <QLineEdit>

class TestSafeVerifyWnd : public QObject
{
    Q_OBJECT

    static QLabel *Warning(SafeVerifyWnd &dialog) { return dialog.findChild<QLabel *>("warning"); }

private slots:
    // The prompt and the warnings are read whole, not cut at the label's edge.
    void textsFitTheirLabels()
    {
        SafeVerifyWnd dialog(nullptr);
        for (const char *name : {"oldcode", "warning"}) {
            QLabel *label = dialog.findChild<QLabel *>(QString::fromLatin1(name));
            QVERIFY(label);
            const QFontMetrics metrics(label->font());
            // A new dialog need not hold this warning yet, so its text is measured explicitly
            // besides what the label starts with.
            for (const QString &text : {label->text(), QStringLiteral("请输入6位数字安全密钥")})
                QVERIFY2(metrics.horizontalAdvance(text) <= label->width(), name);
        }
    }

    void confirm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("warning"); // empty: accepted
        QTest::newRow("six digits") << "123456"
                                    << "123456"
                                    << "";
        QTest::newRow("a seventh digit cannot be typed") << "1234567"
                                                         << "123456"
                                                         << "";
        QTest::newRow("five digits") << "12345"
                                     << "12345"
                                     << "请输入6位数字安全密钥";
        // Dropping the two letters leaves four digits, so the row ends in the same warning as five
        // digits.
        QTest::newRow("letters cannot be typed") << "12ab34"
                                                 << "1234"
                                                 << "请输入6位数字安全密钥";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "请输入安全密钥";
    }

    void confirm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(QString, warning);
        // The Return key and the ok button must judge the key alike.
        for (bool byReturn : {false, true}) {
            SafeVerifyWnd dialog(nullptr);
            dialog.show();
            auto *edit = dialog.findChild<QLineEdit *>("oldlineEdit");
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QTest::keyClicks(edit, typed);
            QCOMPARE(dialog.GetSafeKey(), key);
            if (byReturn)
                QTest::keyClick(&dialog, Qt::Key_Return);
            else
                QTest::mouseClick(dialog.findChild<CLabelButton *>("ok"), Qt::LeftButton);
            // A QDialog's result starts as Rejected (0), so for refused rows this proves that the
            // dialog was not accepted.
            QCOMPARE(dialog.result(),
                     int(warning.isEmpty() ? QDialog::Accepted : QDialog::Rejected));
            QCOMPARE(Warning(dialog)->isVisible(), !warning.isEmpty());
            if (warning.isEmpty())
                continue;
            QCOMPARE(Warning(dialog)->text(), warning);
            // Refused rows hold at most five digits, so the six-digit limit still leaves room for
            // this one.
            QTest::keyClicks(edit, "9"); // typing takes the warning away
            QVERIFY(!Warning(dialog)->isVisible());
        }
    }

    void cancel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("title bar close") << "closeButton";
        QTest::newRow("escape") << "";
    }

    void cancel()
    {
        QFETCH(QString, how);
        SafeVerifyWnd dialog(nullptr);
        dialog.show();
        // A complete key is typed first, so that leaving must reject even input that would be
        // accepted.
        QTest::keyClicks(dialog.findChild<QLineEdit *>("oldlineEdit"), "123456");
        if (how.isEmpty())
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.findChild<CLabelButton *>(how), Qt::LeftButton);
        // Rejected is also the starting result, so it is the hidden window that proves the dialog
        // closed.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

VYN_TEST_MAIN(TestSafeVerifyWnd)
#include "tst_safeverifywnd.moc"
