/*
 * Checks LabelReplaceWnd, where the user picks one label to find and one to put in its place. Each
 * side's button opens a modal LableEditWnd, so a test first arms a handler with
 * DialogTest::WhenModal and then clicks; the handler works the picker while the click is still
 * being processed. The outcome is read from the two line edits, the OK button and GetLabelIds. The
 * labels are put into DataCenter once and shared by the tests, which do not change them.
 */
#include "client/browser/LabelReplaceWnd.h"
#include "client/browser/LableEditWnd.h"
#include "client/core/DataCenter.h"
#include "client/records/LabelInfo.h"
#include "client/widgets/CFileLable.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/support/DialogTest.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {
// The ids 11, 12 and 13 are what the tests expect back from GetLabelIds for 工作, 旅行 and 发票.
const QList<LabelInfo> kLabels{
    {"11", "工作", "#2670FC", 1}, {"12", "旅行", "#FFC032", 0}, {"13", "发票", "#FF4B30", 0}};

// In the picker that opens next: choose the named labels, then confirm or cancel.
void PickNext(const QStringList &names, bool confirm)
{
    // The handler runs after this function has returned, so names and confirm are captured by
    // value.
    DialogTest::WhenModal<LableEditWnd>([names, confirm](LableEditWnd *picker) {
        // Labels are clicked in the order given. A name without a chip is passed over silently and
        // shows up later as a wrong result in the test.
        for (const QString &name : names) {
            for (CFileLable *chip : picker->GetAllLabelChips()) {
                if (chip->GetName() != name)
                    continue;
                // The release alone is sent, without a press, because that is the event on which a
                // chip chooses its label.
                QMouseEvent release(QEvent::MouseButtonRelease,
                                    QPointF(15, 15),
                                    Qt::LeftButton,
                                    Qt::NoButton,
                                    Qt::NoModifier);
                QApplication::sendEvent(chip, &release);
            }
        }
        // Confirming goes through the dialog's own slot, so its checks apply; reject() closes it
        // without them.
        if (confirm)
            picker->on_confirm_clicked();
        else
            picker->reject();
    });
}

// Bundles a shown dialog with pointers to the children the tests use. The dialog is a member, so
// each test gets a new one that goes away at the end of the test.
struct Replace
{
    // Children are looked up by object name, so renaming one in the dialog breaks each test here
    // at once.
    Replace()
    {
        dialog.show();
        find = DialogTest::Child<CLabelButton>(&dialog, "selectfind");
        replace = DialogTest::Child<CLabelButton>(&dialog, "selectreplace");
        ok = DialogTest::Child<QPushButton>(&dialog, "ok");
        editFind = DialogTest::Child<QLineEdit>(&dialog, "editfind");
        editReplace = DialogTest::Child<QLineEdit>(&dialog, "editreplace");
    }

    // The handler must be armed before the click, because the click opens the picker and does not
    // come back until it has closed. After Pick returns, the chosen label can be checked right
    // away.
    void Pick(CLabelButton *button, const QStringList &names, bool confirm = true)
    {
        PickNext(names, confirm);
        DialogTest::Click(button);
    }

    // The find side comes first, then the replace side; a side without a label gives whatever
    // GetLabelIds leaves in the empty text.
    QStringList Ids() const
    {
        QString findId;
        QString replaceId;
        dialog.GetLabelIds(&findId, &replaceId);
        return {findId, replaceId};
    }

    // Owns the widgets that the pointers below refer to, so they are valid as long as this object
    // is.
    LabelReplaceWnd dialog;
    CLabelButton *find;
    CLabelButton *replace;
    QPushButton *ok;
    QLineEdit *editFind;
    QLineEdit *editReplace;
};
} // namespace

class TestLabelReplace : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the class. The pickers take their labels from DataCenter, so the list must be
    // in place before the first one opens.
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        DataCenter::GetInstance()->InitLabelColors();
        DataCenter::GetInstance()->SetLabelList(kLabels);
    }

    // OK needs both sides. It is checked after the first pick, after a cancelled second one and
    // after a confirmed one, and is enabled only by the last.
    void okOnlyWithBothSides()
    {
        Replace replace;
        QVERIFY(QTest::qWaitForWindowExposed(&replace.dialog));
        QVERIFY(!replace.ok->isEnabled());
        replace.Pick(replace.find, {"旅行"});
        QCOMPARE(replace.editFind->text(), QStringLiteral("旅行"));
        QVERIFY(!replace.ok->isEnabled());
        // A cancelled picker changes nothing.
        replace.Pick(replace.replace, {"发票"}, false);
        QVERIFY(replace.editReplace->text().isEmpty());
        QVERIFY(!replace.ok->isEnabled());
        replace.Pick(replace.replace, {"发票"});
        QVERIFY(replace.ok->isEnabled());
        QCOMPARE(replace.Ids(), (QStringList{"12", "13"}));
    }

    // The find side goes from 12 to 11 while the replace side keeps 13, so a new pick overwrites
    // its own side and leaves the other alone.
    void pickingAgainReplacesOneSide()
    {
        Replace replace;
        QVERIFY(QTest::qWaitForWindowExposed(&replace.dialog));
        replace.Pick(replace.find, {"旅行"});
        replace.Pick(replace.replace, {"发票"});
        replace.Pick(replace.find, {"工作"});
        QCOMPARE(replace.editFind->text(), QStringLiteral("工作"));
        QCOMPARE(replace.editReplace->text(), QStringLiteral("发票"));
        QCOMPARE(replace.Ids(), (QStringList{"11", "13"}));
    }

    // The dialog does not compare the sides: the same label on both is accepted and gives 13
    // twice.
    void sameLabelOnBothSides()
    {
        Replace replace;
        QVERIFY(QTest::qWaitForWindowExposed(&replace.dialog));
        replace.Pick(replace.find, {"发票"});
        replace.Pick(replace.replace, {"发票"});
        QVERIFY(replace.ok->isEnabled());
        QCOMPARE(replace.Ids(), (QStringList{"13", "13"}));
    }

    void pickerTakesOneLabelOnly()
    {
        Replace replace;
        QVERIFY(QTest::qWaitForWindowExposed(&replace.dialog));
        // Two labels are refused, so the picker stays open; it is then cancelled.
        DialogTest::WhenModal<LableEditWnd>([](LableEditWnd *picker) {
            // Each chip is clicked, so more than one label is chosen and the confirm that follows
            // must be refused.
            for (CFileLable *chip : picker->GetAllLabelChips()) {
                QMouseEvent release(QEvent::MouseButtonRelease,
                                    QPointF(15, 15),
                                    Qt::LeftButton,
                                    Qt::NoButton,
                                    Qt::NoModifier);
                QApplication::sendEvent(chip, &release);
            }
            picker->on_confirm_clicked();
            // Still visible means the refusal did not close the picker. It has to be closed by the
            // handler itself, or the click below would never return.
            QVERIFY(picker->isVisible());
            picker->reject();
        });
        DialogTest::Click(replace.find);
        QVERIFY(replace.editFind->text().isEmpty());
    }

    void confirmation_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("declined keeps both") << false;
        QTest::newRow("confirmed") << true;
    }

    // Both sides must be kept whichever way the question is answered, because the caller reads the
    // ids after the dialog has closed.
    void confirmation()
    {
        QFETCH(bool, confirm);
        Replace replace;
        QVERIFY(QTest::qWaitForWindowExposed(&replace.dialog));
        replace.Pick(replace.find, {"旅行"});
        replace.Pick(replace.replace, {"发票"});
        // Armed before OK is clicked, since the question is modal and blocks that click until it
        // is answered.
        DialogTest::WhenModal<MyMessageBox>([confirm](MyMessageBox *box) {
            if (confirm)
                box->onConfirm();
            else
                box->onCancel();
        });
        DialogTest::Click(replace.ok);
        QCOMPARE(replace.dialog.result(), int(confirm ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(replace.Ids(), (QStringList{"12", "13"}));
        QCOMPARE(replace.editFind->text(), QStringLiteral("旅行"));
    }
};

VYN_TEST_MAIN(TestLabelReplace)
#include "tst_labelreplace.moc"
