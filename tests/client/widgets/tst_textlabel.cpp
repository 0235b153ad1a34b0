/*
 * Drives a CTextLabel as a user would and checks the text, tooltip and signals that come out. The
 * tests work in pairs: a _data function fills a table of cases, and the function of the same name
 * runs once per row. Renaming and mouse tests use a Page, a shown window with the label and a line
 * edit that can take the focus, while the elision test needs only a bare label. The clock source
 * is shared by the whole run: initTestCase fixes it, the click test swaps in one it can move, and
 * puts the fixed time back at its end.
 */
#include "client/core/DataCenter.h"
#include "client/widgets/CEdit.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/TextMeasures.h"
#include "common/Clock.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QDateTime>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
const QString kNewFolder = QStringLiteral("新建文件夹");
// The offered name followed by the time initTestCase sets, 5 March 2024 at 14:07:09, written as
// 20240305_140709. Change one and the other must follow.
const QString kStamped = QStringLiteral("新建文件夹_20240305_140709");
// Stands for "leave the editor's text as it is offered".
const QString kUntouched = QStringLiteral("<untouched>");
// Stands for "move the focus away" instead of a key.
const int kFocusAway = 0;

// The label and the line edit are children of widget, so they are freed with it and the plain
// pointers need no delete.
struct Page
{
    Page()
    {
        auto *layout = new QVBoxLayout(&widget);
        label = new CTextLabel(&widget);
        // The mouse tests rely on this size: (5, 15) lies on the name at mid height, and (230, 15)
        // is still inside the label but beyond a short name.
        label->setFixedSize(240, 30);
        other = new QLineEdit(&widget);
        layout->addWidget(label);
        layout->addWidget(other);
        widget.show();
        // The focus checks only mean something in an active window. A QVERIFY here would merely
        // leave the constructor, so the result is kept for the test to check.
        active = QTest::qWaitForWindowActive(&widget);
    }

    QWidget widget;
    CTextLabel *label;
    QLineEdit *other;
    bool active;
};
} // namespace

class TestTextLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        WidgetFixture::UseColorImages();
        DataCenter::GetInstance()->InitLabelColors();
        const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9));
        // The lambda holds its own copy of the time, so it stays usable after this function
        // returns, and each call gives the same moment.
        Clock::SetSourceForTest([at] { return at.toMSecsSinceEpoch(); });
    }

    // The reported column holds the three arguments of renameFinished in order: id, new name, old
    // name. An empty list means that no signal may come. In the first row "final" is typed over
    // "report" and the extension is put back, giving "final.txt".
    void rename_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("reported");
        const QString report = QStringLiteral("report.txt");
        const QString id = QStringLiteral("f1");
        const QString folder = QStringLiteral("{new-1}");
        // Keys are held as int because the column also carries kFocusAway, and QFETCH needs the
        // very type the column was declared with.
        const int enter = Qt::Key_Return;
        QTest::newRow("keeps the extension")
            << report << id << "txt"
            << "report"
            << "final" << enter << QStringList{id, "final.txt", report};
        QTest::newRow("escape cancels") << report << id << "txt"
                                        << "report"
                                        << "final" << int(Qt::Key_Escape) << QStringList();
        QTest::newRow("focus loss finishes")
            << report << id << "txt"
            << "report"
            << "draft" << kFocusAway << QStringList{id, "draft.txt", report};
        // Return on the offered text is not a rename, so nothing is reported.
        QTest::newRow("unchanged") << report << id << "txt"
                                   << "report" << kUntouched << enter << QStringList();
        QTest::newRow("emptied") << report << id << "txt"
                                 << "report"
                                 << "" << enter << QStringList();
        QTest::newRow("no extension")
            << "Makefile" << id << ""
            << "Makefile"
            << "GNUmakefile" << enter << QStringList{id, "GNUmakefile", "Makefile"};
        // The name equals the extension but has no dot before it, so nothing is cut off and "txt"
        // is offered whole. The extension is still added to what is typed: "log" becomes
        // "log.txt".
        QTest::newRow("extension only at the start")
            << "txt" << id << "txt"
            << "txt"
            << "log" << enter << QStringList{id, "log.txt", "txt"};
        // Unlike the "unchanged" row, a new folder is reported even when its offered name is
        // accepted, and the time is added to that name. The old name is reported empty.
        QTest::newRow("new folder untouched")
            << kNewFolder << folder << "" << kNewFolder << kUntouched << enter
            << QStringList{folder, kStamped, ""};
        // Clearing the text gives the same stamped name as leaving it alone, where an existing
        // file would report nothing. Key_Enter is the keypad key, so this row covers that one too.
        QTest::newRow("new folder emptied")
            << kNewFolder << folder << "" << kNewFolder << "" << int(Qt::Key_Enter)
            << QStringList{folder, kStamped, ""};
        QTest::newRow("new folder named") << kNewFolder << folder << "" << kNewFolder << "照片"
                                          << enter << QStringList{folder, "照片", ""};
        QTest::newRow("new folder escaped") << kNewFolder << folder << "" << kNewFolder << "照片"
                                            << int(Qt::Key_Escape) << QStringList();
    }

    void rename()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, extension);
        QFETCH(QString, offered);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QStringList, reported);
        Page page;
        QVERIFY(page.active);
        page.label->SetData(id);
        page.label->SetFullText(name);
        // The spy starts before StartRename, so a signal sent too early, while the editor opens,
        // would be counted as well.
        QSignalSpy finished(page.label, &CTextLabel::renameFinished);
        page.label->StartRename(extension);
        CEdit *editor = page.label->GetEditor();
        QCOMPARE(editor->text(), offered);
        QVERIFY(editor->hasFocus());
        // setText replaces the whole content, so the result does not depend on what the editor has
        // selected or where its cursor stands.
        if (typed != kUntouched)
            editor->setText(typed);
        if (key == kFocusAway)
            page.other->setFocus();
        else
            QTest::keyClick(editor, Qt::Key(key));
        // The pointer is used after the edit has ended, so the editor must be hidden then and not
        // destroyed on the spot.
        QVERIFY(editor->isHidden());
        // Hiding moves the focus; that must not report a second time.
        page.other->setFocus();
        QCOMPARE(finished.size(), reported.isEmpty() ? 0 : 1);
        // A cancelled, unchanged or emptied rename must also leave the label's own name as it was,
        // not just stay silent.
        if (reported.isEmpty()) {
            QCOMPARE(page.label->GetFullText(), name);
            return;
        }
        QCOMPARE(finished.at(0).at(0).toString(), reported.at(0));
        QCOMPARE(finished.at(0).at(1).toString(), reported.at(1));
        QCOMPARE(finished.at(0).at(2).toString(), reported.at(2));
        // The label takes the new name by itself; nothing here calls SetFullText after the edit.
        QCOMPARE(page.label->GetFullText(), reported.at(1));
    }

    void elision_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("colors");
        QTest::addColumn<bool>("elided");
        const QString mid = QStringLiteral("年度季度报告-定稿.docx");
        QTest::newRow("short") << QStringLiteral("a.txt") << 0 << false;
        QTest::newRow("long") << QStringLiteral(
            "二〇二四年度产品发布会演示文稿第三版最终确认修订.pptx")
                              << 0 << true;
        // The same name is used with two and with five colours, so only the reserved room differs:
        // 200 - (2 * 16 + 5) = 163 pixels against 200 - (5 * 16 + 5) = 115. Its width has to lie
        // between the two for both rows to hold.
        QTest::newRow("two colours leave room") << mid << 2 << false;
        QTest::newRow("five colours reserve room for five") << mid << 5 << true;
    }

    void elision()
    {
        QFETCH(QString, name);
        QFETCH(int, colors);
        QFETCH(bool, elided);
        CTextLabel label;
        label.resize(200, 24);
        const QStringList palette{"#FF4B30", "#F78C26", "#FFC032", "#43BA80", "#2670FC"};
        // Takes the first colours of the palette; with 0 the list is empty.
        label.SetLabelColors(palette.mid(0, colors));
        label.SetFullText(name);
        // Each colour reserves 16 pixels and another 5 are kept free in any case, so without
        // colours 195 of the 200 remain.
        const int room = 200 - (colors * 16 + 5);
        QVERIFY(GetTextWidth(label.text()) <= room);
        QCOMPARE(label.text() != name, elided);
        // The tooltip carries the full name only when the label had to shorten it.
        QCOMPARE(label.toolTip(), elided ? name : QString());
        if (elided) {
            // The cut is in the middle: the first character and the last two survive around the
            // ellipsis, so the end of the extension stays readable.
            QVERIFY(label.text().contains(QChar(0x2026)));
            QVERIFY(label.text().startsWith(name.left(1)));
            QVERIFY(label.text().endsWith(name.right(2)));
        }
        // An empty name leaves what is shown.
        const QString shown = label.text();
        label.SetFullText(QString());
        QCOMPARE(label.text(), shown);
    }

    void clicksCloseTogetherAreOne_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("clicks");
        // The two rows enclose the limit: at 200 ms the second click is swallowed, at 400 ms it
        // counts on its own.
        QTest::newRow("200 ms apart") << 200 << 1;
        QTest::newRow("400 ms apart") << 400 << 2;
    }

    void clicksCloseTogetherAreOne()
    {
        QFETCH(int, gapMs);
        QFETCH(int, clicks);
        qint64 now = QDateTime(QDate(2024, 3, 5), QTime(9, 0)).toMSecsSinceEpoch();
        // The lambda refers to now itself, so raising now between the clicks moves the clock
        // without any waiting.
        Clock::SetSourceForTest([&now] { return now; });
        Page page;
        page.label->SetFullText(QStringLiteral("旅行照片.zip"));
        QSignalSpy clicked(page.label, &CTextLabel::clicked);
        const QPoint onName(5, 15);
        // Moves over the name before pressing, as a real mouse would. sendEvent delivers at once,
        // so the label has handled the move when the click comes.
        QMouseEvent move(QEvent::MouseMove, onName, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page.label, &move);
        QTest::mouseClick(page.label, Qt::LeftButton, Qt::NoModifier, onName);
        now += gapMs;
        QTest::mouseClick(page.label, Qt::LeftButton, Qt::NoModifier, onName);
        QCOMPARE(clicked.size(), clicks);
        // A press with a modifier belongs to the row: the list selects.
        QTest::mouseClick(page.label, Qt::LeftButton, Qt::ControlModifier, onName);
        QCOMPARE(clicked.size(), clicks);
        // Puts back the fixed time that the stamped folder names depend on.
        const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9));
        Clock::SetSourceForTest([at] { return at.toMSecsSinceEpoch(); });
    }

    void pressOnTheName_data()
    {
        QTest::addColumn<QPoint>("at");
        // Kept as int in the table and turned back into Qt::KeyboardModifiers when the press is
        // sent.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("pressed");
        QTest::newRow("plain press on the name") << QPoint(5, 15) << 0 << 1;
        QTest::newRow("ctrl+press") << QPoint(5, 15) << int(Qt::ControlModifier) << 0;
        // Inside the 240 pixel label but past the end of the short name, so the hit area is the
        // text and not the whole widget.
        QTest::newRow("beside the name") << QPoint(230, 15) << 0 << 0;
    }

    void pressOnTheName()
    {
        QFETCH(QPoint, at);
        QFETCH(int, modifiers);
        QFETCH(int, pressed);
        Page page;
        page.label->SetFullText(QStringLiteral("预算.xlsx"));
        QSignalSpy spy(page.label, &CTextLabel::pressed);
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page.label, &move);
        QTest::mousePress(page.label, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), at);
        QCOMPARE(spy.size(), pressed);
        // Lets the button go so that no press is left open for the next row.
        QTest::mouseRelease(page.label, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), at);
    }
};

VYN_TEST_MAIN(TestTextLabel)
#include "tst_textlabel.moc"
