/*
 * Uses MyMessageBox the way a user would: it is shown without blocking, its children are clicked
 * by object name, and the result, visibility and geometry are read afterwards. A test begins with
 * Open, which stores the box in m_box; Click and the checks then work on that pointer, and cleanup
 * deletes the box after the test. The tick box is covered in both its roles, as an agreement that
 * must be accepted and as an option that does not hold up confirming.
 */
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/support/DialogTest.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QLabel>

namespace {
// The error label repeats this title after its fixed words, so the checks compare against the same
// constant.
const QString kAgreement = QStringLiteral("《Vyn用户分享服务协议》");
const QString kAgreementUrl = QStringLiteral("http://www.vyn.example/agreement/share");
} // namespace

using DialogTest::Child;

class TestMessageBox : public QObject
{
    Q_OBJECT

private:
    // Owned by the test class and null between tests, which makes the delete in cleanup harmless
    // when no box was opened.
    MyMessageBox *m_box = nullptr;

    // Shows the box instead of calling exec, which would block the test in its own event loop. The
    // pointer is overwritten without a delete, so a test that opens a second box has to delete the
    // first one itself.
    MyMessageBox *Open(const QString &text = QStringLiteral("确定要分享这些文件吗？"))
    {
        m_box = new MyMessageBox(nullptr, QStringLiteral("提示"), text);
        // Neither Accepted nor Rejected, so a test can see that the box has not been answered yet.
        m_box->setResult(-1);
        m_box->show();
        return m_box;
    }

    // Looks for a plain QWidget, so it serves the buttons and the tick box alike. Open must have
    // run before.
    void Click(const char *name) { DialogTest::Click(Child<QWidget>(m_box, name)); }

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        WidgetFixture::UseColorImages();
    }

    // Runs after a failed test as well, where a failed check has already left the slot early, so
    // the box is always released here.
    void cleanup()
    {
        delete m_box;
        m_box = nullptr;
    }

    void agreementStartsTickedAndConfirms()
    {
        Open()->SetAgreement(kAgreement, kAgreementUrl);
        QVERIFY(m_box->IsChecked());
        Click("confirmButton");
        QCOMPARE(m_box->result(), int(QDialog::Accepted));
    }

    void consent_data()
    {
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("confirm button") << false;
        QTest::newRow("Return key") << true;
    }

    // Return used to accept without the tick; it now goes through the same check.
    void consent()
    {
        QFETCH(bool, byReturn);
        Open()->SetAgreement(kAgreement, kAgreementUrl);
        // The agreement starts ticked, so this first click clears it.
        Click("tickBox");
        QVERIFY(!m_box->IsChecked());
        auto *error = Child<QLabel>(m_box, "errorLabel");
        QVERIFY(error->isHidden());
        if (byReturn)
            QTest::keyClick(m_box, Qt::Key_Return);
        else
            Click("confirmButton");
        QVERIFY(m_box->isVisible());
        // The refused confirm must not have touched the result, and the box stays open with the
        // error showing.
        QCOMPARE(m_box->result(), -1);
        QVERIFY(!error->isHidden());
        QCOMPARE(error->text(), QStringLiteral("请阅读并同意") + kAgreement);

        // Ticking again lets the same button or key through, so one refusal does not lock the box.
        Click("tickBox");
        if (byReturn)
            QTest::keyClick(m_box, Qt::Key_Return);
        else
            Click("confirmButton");
        QCOMPARE(m_box->result(), int(QDialog::Accepted));
    }

    void optionTickDoesNotBlock_data()
    {
        QTest::addColumn<bool>("untick");
        QTest::newRow("left clear") << false;
        QTest::newRow("ticked by the user") << true;
    }

    void optionTickDoesNotBlock()
    {
        QFETCH(bool, untick);
        // Unlike the agreement, an option starts clear.
        Open()->SetCheckText(QStringLiteral("不再提示"));
        QVERIFY(!m_box->IsChecked());
        // As the box starts clear, a click here sets the tick, which is why the column's value is
        // also the expected final state.
        if (untick)
            Click("tickBox");
        Click("confirmButton");
        QCOMPARE(m_box->result(), int(QDialog::Accepted));
        // The tick can still be read after the box was confirmed, which is when a caller needs it.
        QCOMPARE(m_box->IsChecked(), untick);
    }

    void rejections_data()
    {
        QTest::addColumn<QString>("how");
        // The text is the object name of the button to click, and an empty one stands for the
        // Escape key.
        QTest::newRow("cancel") << "cancelButton";
        QTest::newRow("close") << "closeButton";
        QTest::newRow("Escape") << "";
    }

    void rejections()
    {
        QFETCH(QString, how);
        Open()->SetAgreement(kAgreement, kAgreementUrl);
        // The temporary byte array behind constData lives until the Click call has returned, so
        // the pointer stays valid for the lookup.
        if (how.isEmpty())
            QTest::keyClick(m_box, Qt::Key_Escape);
        else
            Click(how.toLatin1().constData());
        QCOMPARE(m_box->result(), int(QDialog::Rejected));
        QVERIFY(!m_box->isVisible());
    }

    void buttonWidths_data()
    {
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("short texts") << "确定"
                                     << "取消";
        QTest::newRow("long confirm") << "立即开通超级会员"
                                      << "取消";
        QTest::newRow("long cancel") << "好"
                                     << "以后再说吧谢谢";
    }

    void buttonWidths()
    {
        QFETCH(QString, confirm);
        QFETCH(QString, cancel);
        Open()->SetButtonText(confirm, cancel);
        auto *ok = Child<CLabelButton>(m_box, "confirmButton");
        auto *no = Child<CLabelButton>(m_box, "cancelButton");
        // Measures with the application font, so the expectation follows the font that the fixture
        // installs.
        const QFontMetrics metrics(QApplication::font());
        const int widest
            = qMax(metrics.horizontalAdvance(confirm), metrics.horizontalAdvance(cancel));
        // Both buttons take the width that the longer of the two texts needs.
        QCOMPARE(ok->width(), no->width());
        QCOMPARE(ok->height(), 26);
        // A button is at least 60 wide and otherwise leaves 20 around its text: 40 pixels of text
        // still give 60, while 50 need 70 or more.
        if (widest + 20 <= 60)
            QCOMPARE(ok->width(), 60);
        else
            QVERIFY(ok->width() >= widest + 20);
        QCOMPARE(ok->x() + ok->width(), m_box->width() - 16);
        // 42 is the button height of 26 plus a bottom margin of 16, the same as on the right.
        QCOMPARE(ok->y(), m_box->height() - 42);
        QCOMPARE(no->y(), ok->y());
        // Cancel sits to the left of confirm with a gap of 10, so a longer text pushes it further
        // left.
        QCOMPARE(no->x() + no->width(), ok->x() - 10);
    }

    void widthFollowsTheMessage()
    {
        Open(QStringLiteral("删除？"));
        QCOMPARE(m_box->width(), 330);
        QCOMPARE(m_box->height(), 200);
        // Open replaces the pointer, so the first box has to go now or nothing would delete it.
        delete m_box;
        Open(QString(60, QChar(0x6587)));
        // A long message widens the box from 330 to 500 and no further.
        QCOMPARE(m_box->width(), 500);
        // A message wider than the box stays inside it.
        auto *text = Child<QLabel>(m_box, "textLabel");
        QVERIFY(text->x() + text->width() <= m_box->width());
        QVERIFY(text->y() + text->height() < Child<QWidget>(m_box, "confirmButton")->y());
    }

    void tipAndTickSitBelowTheMessage()
    {
        Open()->SetTipText(QStringLiteral("分享后，任何人都可以通过链接查看文件"));
        m_box->SetAgreement(kAgreement, kAgreementUrl);
        auto *text = Child<QLabel>(m_box, "textLabel");
        auto *tip = Child<QLabel>(m_box, "tipLabel");
        auto *tick = Child<CheckButton>(m_box, "tickBox");
        auto *link = Child<QLabel>(m_box, "linkLabel");
        QVERIFY(!tip->isHidden() && !tick->isHidden() && !link->isHidden());
        // Both shown: the gap shrinks to 5.
        QCOMPARE(tip->y(), text->y() + 30 + 5);
        QCOMPARE(tick->y(), tip->y() + tip->height() + 5);
        QCOMPARE(link->x(), tick->x() + tick->width());
        QCOMPARE(link->y(), tick->y());
        QVERIFY(tick->y() + tick->height() < Child<QWidget>(m_box, "confirmButton")->y());
        // The tick box and link are centred together.
        const int left = tick->x();
        const int right = m_box->width() - (link->x() + link->width());
        // When the free space is odd the two sides cannot be equal, so a difference of one pixel
        // is allowed.
        QVERIFY(qAbs(left - right) <= 1);
    }

    void replyTextsArePlain()
    {
        const QString message = QStringLiteral("<b>文件</b>已被<a href=\"x\">删除</a>");
        Open(message)->SetTipText(QStringLiteral("<i>tip</i>"));
        auto *text = Child<QLabel>(m_box, "textLabel");
        QCOMPARE(text->text(), message);
        // QLabel's default format guesses whether a text is markup and would render these tags.
        // Plain text has to be set explicitly to show them as typed.
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(Child<QLabel>(m_box, "tipLabel")->textFormat(), Qt::PlainText);
        QCOMPARE(Child<QLabel>(m_box, "titleLabel")->textFormat(), Qt::PlainText);

        const QString title = QStringLiteral("《协议<b>&amp;》");
        m_box->SetAgreement(title, kAgreementUrl);
        // Clears the tick so that confirming fails and the title reaches the error label, where
        // its tags and entity must appear unchanged.
        Click("tickBox");
        Click("confirmButton");
        QCOMPARE(Child<QLabel>(m_box, "errorLabel")->text(),
                 QStringLiteral("请阅读并同意") + title);
    }
};

VYN_TEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
