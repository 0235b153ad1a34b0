/*
 * Drives the label dialog LableEditWnd and checks its search, choosing, dragging, confirm rules
 * and the requests it sends. Before each test, init starts a fresh FakeApi, seeds labels through
 * Requester and copies the full list into DataCenter, and the tests build their dialogs after
 * that. Tests act with synthetic mouse and key events or call the dialog's slots directly, then
 * read its chips, buttons and tip window, or the form that Form decodes from the recorded request.
 * Requester and DataCenter are singletons shared by the tests, so cleanup empties the label list
 * again.
 */
#include "client/api/Requester.h"
#include "client/browser/LableEditWnd.h"
#include "client/core/DataCenter.h"
#include "client/records/LabelInfo.h"
#include "client/widgets/CFileLable.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {
// The index is the colour number that chips return from GetType and the position of the matching
// colour button. Index 0 means no colour and has an empty text; index 3, for example, is
// "#FFC032".
const QString kColors[]
    = {"", "#FF4B30", "#F78C26", "#FFC032", "#43BA80", "#2670FC", "#8B69FE", "#CCCCCC"};

// A negative count takes the whole list. Callers pass GetResultCount() for the result chips,
// because chips past that count do not belong to the current search.
QStringList Names(const QList<CFileLable *> &chips, int count = -1)
{
    QStringList names;
    for (int i = 0; i < chips.size() && (count < 0 || i < count); ++i)
        names.append(chips.at(i)->GetName());
    return names;
}

// Sends a full click, press and then release, despite the name. sendEvent delivers at once, so the
// caller can check the outcome on the next line without spinning the event loop.
void Release(QWidget *widget, const QPoint &at)
{
    // The held-buttons argument names the left button here because, in Qt, the state of a press
    // already includes the button that caused it.
    QMouseEvent press(QEvent::MouseButtonPress,
                      at,
                      widget->mapToGlobal(at),
                      Qt::LeftButton,
                      Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // On a release the button that caused the event is no longer held, hence NoButton as the state
    // while LeftButton stays the cause.
    QMouseEvent release(QEvent::MouseButtonRelease,
                        at,
                        widget->mapToGlobal(at),
                        Qt::LeftButton,
                        Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A plain click on a chip that is not draggable chooses its label.
void Pick(CFileLable *chip)
{
    Release(chip, QPoint(15, 15));
}

// The form fields of the last request to a path, decoded.
QList<QPair<QString, QString>> Form(FakeApi &api, const QByteArray &path)
{
    // Only the last matching request is decoded, so earlier posts to the same path do not disturb
    // a check.
    const QList<FakeRequest> requests = api.RequestsTo(QStringLiteral("POST"), path);
    // last() must not be called on an empty list; with no request the empty form makes the
    // caller's comparison fail cleanly.
    if (requests.isEmpty())
        return {};
    // Percent-decoded by hand: QUrlQuery would turn a "+" into itself, not a blank.
    QList<QPair<QString, QString>> fields;
    // The body is split before decoding, so an encoded "&" inside a name stays part of that name.
    for (const QByteArray &field : requests.last().plainBody.split('&')) {
        // The first "=" divides the field; later ones stay in the value.
        const int equals = field.indexOf('=');
        fields.append({QString::fromUtf8(QByteArray::fromPercentEncoding(field.left(equals))),
                       QString::fromUtf8(QByteArray::fromPercentEncoding(field.mid(equals + 1)))});
    }
    return fields;
}
} // namespace

// Mode 0 dialogs choose labels for files, mode 1 edits one label and mode 2 creates one; the batch
// types passed to SetBatchMode vary mode 0. Most dialogs are never shown, since their slots and
// chips can be driven without a visible window; the tests that type or depend on geometry show
// theirs first.
class TestLabelEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;

    // Creates the labels on the fake service and then loads the client's list from it, the order a
    // dialog relies on to find them. Each pair is a name and an index into kColors.
    void AddLabels(const QList<QPair<QString, int>> &labels)
    {
        QStringList entries;
        // An entry is the name, the character 0x07 and the colour text: {"旅行", 3} becomes 旅行,
        // 0x07, #FFC032. The dialog's own requests are checked for the same form further down.
        for (const auto &label : labels)
            entries.append(label.first + QChar(0x07) + kColors[label.second]);
        QList<LabelInfo> created;
        QString message;
        QVERIFY(Requester::GetInstance()->AddLabel(entries, &created, &message));
        // The list is read back whole instead of using the created labels, because DataCenter must
        // also hold the account's default ones.
        QList<LabelInfo> all;
        QVERIFY(Requester::GetInstance()->GetLabelList(&all));
        DataCenter::GetInstance()->SetLabelList(all);
    }

    // Asks the service each time and not DataCenter, so it sees labels the dialog has just added
    // or renamed. An unknown name gives a default LabelInfo, whose id is empty.
    LabelInfo Find(const QString &name)
    {
        QList<LabelInfo> all;
        Requester::GetInstance()->GetLabelList(&all);
        for (const LabelInfo &label : all) {
            if (label.name == name)
                return label;
        }
        return {};
    }

    // Looks among the chips of all labels, not the search results or the chosen ones, and matches
    // the whole name. Returns nullptr if there is none; the chip stays the dialog's.
    CFileLable *AllChip(LableEditWnd &dialog, const QString &name)
    {
        for (CFileLable *chip : dialog.GetAllLabelChips()) {
            if (chip->GetName() == name)
                return chip;
        }
        return nullptr;
    }

    // Types into the dialog and waits for the 200 ms search.
    bool Search(LableEditWnd &dialog, const QString &text)
    {
        dialog.GetEdit()->setFocus();
        dialog.GetEdit()->setText(text);
        // No result chip can be awaited for an empty text, so this returns at once and the caller
        // waits for the full list itself.
        if (text.isEmpty())
            return true;
        return QTest::qWaitFor(
            [&] {
                // Whether the text is a label already or is offered as a new one, some result chip
                // bears exactly that name, so its appearance marks the end of the search. isHidden
                // is used because it tells an explicitly hidden chip apart from one whose window
                // is merely not shown.
                return !dialog.GetResultChips().first()->isHidden()
                       && Names(dialog.GetResultChips(), dialog.GetResultCount()).contains(text);
            },
            10000);
    }

private slots:
    // Runs once, before init and before any dialog exists. The font is fixed because some tests
    // depend on chip sizes, and the colours are held by the DataCenter singleton.
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        DataCenter::GetInstance()->InitLabelColors();
    }

    // The service must be up before AddLabels posts to it. A new FakeApi per test means that
    // labels added by one test are unknown to the next.
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        // Besides the account's default labels "工作" and "个人".
        AddLabels({{"旅行", 3}, {"旅行计划", 2}, {"发票", 1}});
    }

    // DataCenter outlives the fake, so its list is emptied too; otherwise labels with ids from the
    // old service would remain in it.
    void cleanup()
    {
        m_api.reset();
        DataCenter::GetInstance()->SetLabelList({});
    }

    // The results column lists existing names in sorted order, with the offered new label last.
    // Searching "旅" matches 旅行 and 旅行计划 and also offers "旅" itself, so three chips are expected.
    void searchResults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<bool>("newChip");
        QTest::newRow("exact name: no new label") << "旅行计划" << QStringList{"旅行计划"} << false;
        QTest::newRow("part of names: matches and a new label")
            << "旅" << QStringList{"旅行", "旅行计划", "旅"} << true;
        QTest::newRow("nothing found") << "餐饮" << QStringList{"餐饮"} << true;
    }

    void searchResults()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, results);
        QFETCH(bool, newChip);
        LableEditWnd dialog(nullptr, 0);
        dialog.show();
        // Search sets the focus to the edit, and Qt gives a widget real focus only in an active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(dialog.IsAllLabelsShown());
        QVERIFY(Search(dialog, text));
        QCOMPARE(dialog.GetResultCount(), results.size());
        QStringList shown = Names(dialog.GetResultChips(), dialog.GetResultCount());
        // The order of the matches is not part of the check, but the place of the new label is: it
        // must be last. For "旅" the first two names are sorted and the third is left where the
        // dialog put it.
        std::sort(shown.begin(), shown.end() - (newChip ? 1 : 0));
        QCOMPARE(shown, results);
        const CFileLable *last = dialog.GetResultChips().at(dialog.GetResultCount() - 1);
        // A chip's data is the label's id, so it is empty exactly when the chip stands for a label
        // that does not exist yet.
        QCOMPARE(last->GetData().toString().isEmpty(), newChip);
        if (newChip)
            QCOMPARE(last->GetType(), 0);
        QVERIFY(!dialog.IsAllLabelsShown());
        // The colour buttons appear along with the results in each row, including the one where no
        // new label is offered.
        QVERIFY(!dialog.GetColorButtons().first()->isHidden());
        // Clearing the text brings all labels back.
        QVERIFY(Search(dialog, QString()));
        // Search returned without waiting, so the check is repeated until the dialog has put the
        // full list back.
        QTRY_VERIFY(dialog.IsAllLabelsShown());
        QVERIFY(dialog.GetColorButtons().first()->isHidden());
    }

    // The dialog grows as the user searches: its middle stays over its owner
    // unless the user has moved it.
    void staysOverItsOwnerAsItGrows_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("where it opened") << false;
        QTest::newRow("moved by the user") << true;
    }

    void staysOverItsOwnerAsItGrows()
    {
        QFETCH(bool, moved);
        QWidget owner;
        owner.setGeometry(100, 80, 900, 700);
        owner.show();
        LableEditWnd dialog(&owner, 0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Frame geometry is used so that the window's title bar and border count. One pixel of
        // difference is allowed because QRect::center() rounds to whole pixels when a size is
        // even.
        const auto centred = [&] {
            const QPoint off = dialog.frameGeometry().center() - owner.frameGeometry().center();
            return qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1;
        };
        QVERIFY(centred());
        // A point well away from the centred position, so staying put and being centred again
        // cannot be confused.
        const QPoint dragged(150, 120);
        if (moved)
            dialog.move(dragged);
        const int before = dialog.height();
        QVERIFY(Search(dialog, QStringLiteral("旅")));
        // Without a change in height the position check below would prove nothing.
        QVERIFY(dialog.height() != before);
        if (moved)
            QCOMPARE(dialog.pos(), dragged);
        else
            QVERIFY(centred());
    }

    // The first dialog is destroyed before the second opens, and both type the same text. This
    // guards against search state that outlives a dialog, such as a remembered last text that
    // would make the second search look unchanged and be skipped.
    void secondDialogSearchesTheSameTextAgain()
    {
        for (int round = 0; round < 2; ++round) {
            LableEditWnd dialog(nullptr, 0);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QVERIFY(Search(dialog, QStringLiteral("发")));
            QCOMPARE(Names(dialog.GetResultChips(), dialog.GetResultCount()),
                     (QStringList{"发票", "发"}));
        }
    }

    // No label is called "账单", so the search yields just the chip for a new one. It is chosen with
    // colour 2; recolouring the result chip to 4 afterwards must leave the chosen chip at 2, which
    // shows that the two do not share their colour.
    void colourAfterPickingChangesThePoolOnly()
    {
        LableEditWnd dialog(nullptr, 0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(Search(dialog, QStringLiteral("账单")));
        // The new label takes the colour chosen for it.
        DialogTest::Click(dialog.GetColorButtons().at(2));
        QCOMPARE(dialog.GetResultChips().first()->GetType(), 2);
        Pick(dialog.GetResultChips().first());
        QCOMPARE(Names(dialog.GetChosenChips()), QStringList{"账单"});
        QVERIFY(Search(dialog, QStringLiteral("账单")));
        DialogTest::Click(dialog.GetColorButtons().at(4));
        QCOMPARE(dialog.GetResultChips().first()->GetType(), 4);
        QCOMPARE(dialog.GetChosenChips().first()->GetType(), 2);
    }

    // The same chip toggles its label: the first click adds it to the chosen chips and the second
    // takes it out again.
    void pickingTwiceUnchooses()
    {
        LableEditWnd dialog(nullptr, 0);
        CFileLable *chip = AllChip(dialog, QStringLiteral("旅行"));
        QVERIFY(chip);
        Pick(chip);
        QCOMPARE(Names(dialog.GetChosenChips()), QStringList{"旅行"});
        // The id is compared with the one the service gave, so a chip carrying the right name but
        // another id would fail.
        QCOMPARE(dialog.GetSelectedIds(), QStringList{Find("旅行").id});
        Pick(chip);
        QVERIFY(dialog.GetChosenChips().isEmpty());
    }

    // Fills the dialog to its limit with labels 100 to 114, which are handed over directly and
    // need not exist on the service. A sixteenth choice must leave the count at 15 and put the
    // reason in the tip window.
    void fifteenAtMost()
    {
        LableEditWnd dialog(nullptr, 0);
        QList<LabelInfo> labels;
        for (int i = 0; i < 15; ++i)
            labels.append(
                {QString::number(100 + i), QStringLiteral("标签%1").arg(i), "#FF4B30", 0});
        dialog.SetFileLabels(labels);
        QCOMPARE(dialog.GetChosenChips().size(), 15);
        Pick(AllChip(dialog, QStringLiteral("发票")));
        QCOMPARE(dialog.GetChosenChips().size(), 15);
        QCOMPARE(dialog.GetTipWindow()->findChild<QLabel *>()->text(),
                 QStringLiteral("最多只能添加15个标签"));
    }

    // Calls the drag slots directly with a name, a colour number and the rectangle the dragged
    // chip covers. With the third home as target, the sequence start, start, end puts 甲一 third,
    // while start, end puts it fourth. Both outcomes are pinned down here, so a change to the drag
    // code has to keep the two apart.
    void dragReorders()
    {
        LableEditWnd dialog(nullptr, 0);
        // Names of one width, so every home rectangle is the same size.
        dialog.SetFileLabels({{"1", "甲一", "#FF4B30", 0},
                              {"2", "乙二", "#FF4B30", 0},
                              {"3", "丙三", "#FF4B30", 0},
                              {"4", "丁四", "#FF4B30", 0}});
        const QList<CFileLable *> chips = dialog.GetChosenChips();
        // Taken before the drag, because home rectangles are assigned anew when the order changes.
        const QRect third = chips.at(2)->GetRect();
        dialog.onDragStart(QStringLiteral("甲一"), 1, third);
        // Still shown where the drag began until it ends; the order is committed.
        dialog.onDragStart(QStringLiteral("甲一"), 1, third);
        dialog.onDragEnd();
        QCOMPARE(Names(dialog.GetChosenChips()), (QStringList{"乙二", "丙三", "甲一", "丁四"}));

        // A second dialog gives the single-start case the untouched order to begin from.
        LableEditWnd once(nullptr, 0);
        once.SetFileLabels({{"1", "甲一", "#FF4B30", 0},
                            {"2", "乙二", "#FF4B30", 0},
                            {"3", "丙三", "#FF4B30", 0},
                            {"4", "丁四", "#FF4B30", 0}});
        once.onDragStart(QStringLiteral("甲一"), 1, once.GetChosenChips().at(2)->GetRect());
        once.onDragEnd();
        QCOMPARE(Names(once.GetChosenChips()), (QStringList{"乙二", "丙三", "丁四", "甲一"}));
    }

    // Goes through the chip's own mouse handling, where dragReorders calls the slots directly.
    // With two chips, moving the first onto the second's home must swap them.
    void dragWithTheMouse()
    {
        LableEditWnd dialog(nullptr, 0);
        dialog.SetFileLabels({{"1", "甲一", "#FF4B30", 0}, {"2", "乙二", "#FF4B30", 0}});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        CFileLable *first = dialog.GetChosenChips().first();
        const QPoint from(10, 15);
        // The distance from the first chip to the second one's home is added to the grab point, so
        // the first chip would land exactly on that home.
        const QPoint to
            = from + (dialog.GetChosenChips().at(1)->GetRect().topLeft() - first->pos());
        QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, from);
        // The local position stays at the grab point and only the global one travels, as it does
        // for a widget that follows the cursor. The chip must therefore work out its movement from
        // global coordinates. A move is caused by no button, and the held left button marks it as
        // a drag.
        QMouseEvent move(QEvent::MouseMove,
                         from,
                         first->mapToGlobal(to),
                         Qt::NoButton,
                         Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(first, &move);
        QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, from);
        QCOMPARE(Names(dialog.GetChosenChips()), (QStringList{"乙二", "甲一"}));
        // After the release the chip must rest on its new home and not where the mouse let it go.
        QCOMPARE(first->geometry(), first->GetRect());
    }

    // A batchType of -1 means SetBatchMode is not called at all. In mode 0 the button starts
    // enabled only if the file already has labels.
    void confirmRules_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("batchType");
        QTest::addColumn<bool>("fileHasLabels");
        QTest::addColumn<bool>("enabledAtStart");
        QTest::newRow("one file with labels") << 0 << -1 << true << true;
        QTest::newRow("one file without labels") << 0 << -1 << false << false;
        QTest::newRow("batch add") << 0 << 0 << false << false;
        QTest::newRow("mode 1") << 1 << -1 << false << true;
        QTest::newRow("mode 2") << 2 << -1 << false << false;
    }

    void confirmRules()
    {
        QFETCH(int, mode);
        QFETCH(int, batchType);
        QFETCH(bool, fileHasLabels);
        QFETCH(bool, enabledAtStart);
        LableEditWnd dialog(nullptr, mode);
        if (batchType >= 0)
            dialog.SetBatchMode(batchType, true);
        if (fileHasLabels)
            dialog.SetFileLabels({Find("旅行")});
        QCOMPARE(dialog.GetConfirmButton()->isEnabled(), enabledAtStart);
        // For a file that had labels, ending with none is a valid change, so the button must stay
        // enabled.
        if (mode == 0 && fileHasLabels) {
            // All labels may be taken off a file.
            dialog.onCloseLabel(dialog.GetChosenChips().first());
            QVERIFY(dialog.GetChosenChips().isEmpty());
            QVERIFY(dialog.GetConfirmButton()->isEnabled());
        }
        // Also covers the batch add row. Here nothing chosen means nothing to do, so the button
        // follows the choice on and off as the same chip is clicked twice.
        if (mode == 0 && !fileHasLabels) {
            Pick(AllChip(dialog, QStringLiteral("发票")));
            QVERIFY(dialog.GetConfirmButton()->isEnabled());
            Pick(AllChip(dialog, QStringLiteral("发票")));
            QVERIFY(!dialog.GetConfirmButton()->isEnabled());
        }
        // A name counts only after its outer blanks are removed: three blanks are no name, while "
        // 餐饮 " is one.
        if (mode == 2) {
            dialog.GetEdit()->setText(QStringLiteral("   "));
            QVERIFY(!dialog.GetConfirmButton()->isEnabled());
            dialog.GetEdit()->setText(QStringLiteral(" 餐饮 "));
            QVERIFY(dialog.GetConfirmButton()->isEnabled());
        }
    }

    void namesStopAtTenCharacters()
    {
        LableEditWnd dialog(nullptr, 2);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.GetEdit()->setFocus();
        // Fourteen letters are typed one key at a time; the first ten stay and "klmn" is dropped.
        QTest::keyClicks(dialog.GetEdit(), QStringLiteral("abcdefghijklmn"));
        QCOMPARE(dialog.GetEdit()->text(), QStringLiteral("abcdefghij"));
    }

    // Batch type 2 lets several labels be chosen and refuses only on confirm. The dialog can then
    // be put right by unchoosing one and confirming again.
    void findTypeTakesOneLabel()
    {
        LableEditWnd dialog(nullptr, 0);
        dialog.SetBatchMode(2, true);
        Pick(AllChip(dialog, QStringLiteral("发票")));
        Pick(AllChip(dialog, QStringLiteral("旅行")));
        dialog.on_confirm_clicked();
        // QDialog::result() is Rejected from the start, so this shows that the dialog was not
        // accepted, not that it was closed.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.GetTipWindow()->findChild<QLabel *>()->text(),
                 QStringLiteral("只能选择一个标签"));
        // A second click takes 旅行 out and leaves 发票 as the one chosen label.
        Pick(AllChip(dialog, QStringLiteral("旅行")));
        dialog.on_confirm_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QString id;
        QString name;
        dialog.GetFirstLabel(&id, &name);
        QCOMPARE(id, Find("发票").id);
        QCOMPARE(name, QStringLiteral("发票"));
    }

    void removeTypeAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("declined") << false;
        QTest::newRow("confirmed") << true;
    }

    // Batch type 3 asks in a message box before it accepts; declining must leave the dialog
    // unaccepted.
    void removeTypeAsksFirst()
    {
        QFETCH(bool, confirm);
        LableEditWnd dialog(nullptr, 0);
        dialog.SetBatchMode(3, true);
        Pick(AllChip(dialog, QStringLiteral("发票")));
        // Set up before confirming, because on_confirm_clicked does not return until the modal box
        // has been answered.
        DialogTest::WhenModal<MyMessageBox>([confirm](MyMessageBox *box) {
            if (confirm)
                box->onConfirm();
            else
                box->onCancel();
        });
        dialog.on_confirm_clicked();
        QCOMPARE(dialog.result(), int(confirm ? QDialog::Accepted : QDialog::Rejected));
    }

    // onClicked takes a name, a colour number and an id; an empty id marks a label that must be
    // created first. Two of the three are new, so one request carries exactly those two and the
    // existing 发票 is left out.
    void newLabelsInOneRequest()
    {
        LableEditWnd dialog(nullptr, 0);
        dialog.onClicked(QStringLiteral("餐饮"), 0, QString());
        dialog.onClicked(QStringLiteral("交通"), 5, QString());
        dialog.onClicked(QStringLiteral("发票"), 1, Find("发票").id);
        dialog.on_confirm_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QList<QPair<QString, QString>> form = Form(*m_api, "/pc/label/add_multi");
        QCOMPARE(form.size(), 2);
        // Colour 0 is no colour: an empty colour text.
        QCOMPARE(form.at(0), qMakePair(QStringLiteral("name[]"), QStringLiteral("餐饮\x07")));
        QCOMPARE(form.at(1),
                 qMakePair(QStringLiteral("name[]"), QStringLiteral("交通\x07#2670FC")));
        // Ids come in the order of choosing, and the new labels now carry the ones the service
        // assigned.
        QCOMPARE(dialog.GetSelectedIds(),
                 (QStringList{Find("餐饮").id, Find("交通").id, Find("发票").id}));
        QVERIFY(!dialog.GetSelectedIds().contains(QString()));
    }

    // The canned refusal is set after init has seeded its labels, so it meets only the dialog's
    // own request. The service's message must reach the tip window.
    void refusedAddKeepsTheDialogOpen()
    {
        m_api->Answer(QStringLiteral("POST"),
                      "/pc/label/add_multi",
                      Json("{'state':false,'message':'标签数量已达上限'}"));
        LableEditWnd dialog(nullptr, 0);
        dialog.onClicked(QStringLiteral("餐饮"), 3, QString());
        dialog.on_confirm_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.GetTipWindow()->findChild<QLabel *>()->text(),
                 QStringLiteral("标签数量已达上限"));
        // The new label stays chosen but still has no id, so the list holds one empty text.
        QCOMPARE(dialog.GetSelectedIds(), QStringList{QString()});
    }

    // The name is sent without its outer blanks and with the colour of button 3.
    void newLabelInModeTwo()
    {
        LableEditWnd dialog(nullptr, 2);
        dialog.GetEdit()->setText(QStringLiteral(" 餐饮 "));
        DialogTest::Click(dialog.GetColorButtons().at(3));
        dialog.on_confirm_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Form(*m_api, "/pc/label/add_multi"),
                 (QList<QPair<QString, QString>>{{"name[]", QStringLiteral("餐饮\x07#FFC032")}}));
        // Upper case makes the comparison independent of how the service writes the hexadecimal
        // digits.
        QCOMPARE(Find("餐饮").color.toUpper(), QStringLiteral("#FFC032"));
    }

    // 旅行 was seeded with colour 3, so SetLabel must check button 3 and not button 0. Name and
    // colour are then both changed, and one edit request must carry the id and the new values in
    // this order.
    void editInModeOne()
    {
        const LabelInfo trip = Find("旅行");
        LableEditWnd dialog(nullptr, 1);
        dialog.SetLabel(trip.id, trip.name, trip.color, 0);
        QCOMPARE(dialog.GetEdit()->text(), QStringLiteral("旅行"));
        QVERIFY(dialog.GetColorButtons().at(3)->IsChecked());
        QVERIFY(!dialog.GetColorButtons().at(0)->IsChecked());
        dialog.GetEdit()->setText(QStringLiteral("出差"));
        DialogTest::Click(dialog.GetColorButtons().at(7));
        dialog.on_confirm_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Form(*m_api, "/pc/label/edit"),
                 (QList<QPair<QString, QString>>{
                     {"id", trip.id}, {"name", QStringLiteral("出差")}, {"color", "#CCCCCC"}}));
        // The same id under the new name shows that the label was changed in place and not created
        // anew.
        QCOMPARE(Find("出差").id, trip.id);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
VYN_TEST_MAIN(TestLabelEditor)
#include "tst_labeleditor.moc"
