/*
 * Drives a label panel through its rows and signals, with a fake service answering the requests.
 * Before each test a new fake is started and filled through the real request layer, and the labels
 * read back from it are what most tests hand to the panel. Layout, icon and signal tests then
 * inspect the rows directly. Deletion tests queue an answer for the modal message box before
 * triggering the delete, then compare the panel's rows, its signals and, in one test, the labels
 * left on the service.
 */
#include "client/api/Requester.h"
#include "client/browser/MoreLabeWnd.h"
#include "client/core/DataCenter.h"
#include "client/records/LabelInfo.h"
#include "client/widgets/NaviatorItem.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QSignalSpy>

class TestMoreLabels : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // Refilled from the service before each test, so ids here match what the fake knows and a
    // delete by id can succeed there.
    QList<LabelInfo> m_labels;

    // Must be called before the action that opens the box, because a modal box holds up the caller
    // until it is answered. The flag is captured by value, so the callback does not depend on this
    // function's frame.
    static void Answer(bool confirm)
    {
        DialogTest::WhenModal<MyMessageBox>([confirm](MyMessageBox *box) {
            if (confirm)
                box->onConfirm();
            else
                box->onCancel();
        });
    }

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        DataCenter::GetInstance()->InitLabelColors();
    }

    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        QList<LabelInfo> created;
        QString message;
        // Each entry is the name, the character 0x07 and the colour joined in one string.
        QStringList entries;
        // Every account has the two default labels "工作" and "个人".
        for (const char *name : {"旅行", "发票", "家庭", "学习", "健身"})
            entries.append(QString::fromUtf8(name) + QChar(0x07) + QStringLiteral("#43BA80"));
        QVERIFY(Requester::GetInstance()->AddLabel(entries, &created, &message));
        m_labels.clear();
        QVERIFY(Requester::GetInstance()->GetLabelList(&m_labels));
        // Two default labels plus the five added make seven, one more than fits on a line. The row
        // counts and positions below rely on this number.
        QCOMPARE(m_labels.size(), 7);
    }

    // Releases the fake before the next one is built. Without this, make_unique would construct
    // the new one while the old one was still alive.
    void cleanup() { m_api.reset(); }

    void rowsSixToALine()
    {
        MoreLabeWnd panel;
        panel.SetLabels(m_labels);
        const QList<NaviatorItem *> &rows = panel.GetRows();
        QCOMPARE(rows.size(), 7);
        // Each step is 130: a width of 120 plus a gap of 10, from a left margin of 20. The seventh
        // row returns to x 20, 40 lower.
        const QList<int> xs{20, 150, 280, 410, 540, 670};
        // The row keeps its own fixed height.
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(rows.at(i)->pos(), QPoint(xs.at(i), 20));
            QCOMPARE(rows.at(i)->width(), 120);
        }
        QCOMPARE(rows.at(6)->pos(), QPoint(20, 60));
        QCOMPARE(rows.at(0)->GetId(), m_labels.at(0).id);
        QCOMPARE(rows.at(0)->text(), m_labels.at(0).name);
    }

    void rowIcons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("icon");
        // The name decides the icon here: the colour is the red that gives label_red further down,
        // yet Job is expected.
        QTest::newRow("work, whatever its colour") << "工作"
                                                   << "#FF4B30"
                                                   << "Job";
        QTest::newRow("personal") << "个人"
                                  << "#43BA80"
                                  << "Person";
        QTest::newRow("green") << "旅行"
                               << "#43BA80"
                               << "label_green";
        QTest::newRow("lower-case colour") << "发票"
                                           << "#ff4b30"
                                           << "label_red";
        QTest::newRow("unknown colour") << "家庭"
                                        << "#123456"
                                        << "label_white";
    }

    void rowIcons()
    {
        QFETCH(QString, name);
        QFETCH(QString, color);
        QFETCH(QString, icon);
        WidgetFixture::UseColorImages();
        MoreLabeWnd panel;
        panel.SetLabels({{"1", name, color, 0}});
        NaviatorItem *row = panel.GetRows().first();
        row->resize(120, 30);
        const QImage shot = row->grab().toImage();
        bool found = false;
        // Searches only the left 40 pixels of the row, where the icon is expected, and stops at
        // the first pixel in that icon's colour, so its exact position does not matter.
        for (int x = 0; x < 40 && !found; ++x) {
            for (int y = 0; y < 30 && !found; ++y)
                found = shot.pixelColor(x, y) == WidgetFixture::ColorOf(icon);
        }
        QVERIFY(found);
    }

    void openAndEdit()
    {
        MoreLabeWnd panel;
        panel.SetLabels(m_labels);
        QSignalSpy open(&panel, &MoreLabeWnd::openLable);
        QSignalSpy edit(&panel, &MoreLabeWnd::editLable);
        // A row from the middle is used so that an id taken from the wrong row, such as the first,
        // would fail the comparison.
        NaviatorItem *row = panel.GetRows().at(2);
        emit row->selected(row, true);
        emit row->editClicked(row);
        QCOMPARE(open.count(), 1);
        QCOMPARE(open.at(0).at(0).toString(), m_labels.at(2).id);
        QCOMPARE(edit.count(), 1);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("rowsLeft");
        QTest::addColumn<int>("labelsLeft");
        QTest::newRow("declined keeps the row") << false << 7 << 7;
        QTest::newRow("confirmed deletes on the service") << true << 6 << 6;
    }

    void deleteAsksFirst()
    {
        QFETCH(bool, confirm);
        QFETCH(int, rowsLeft);
        QFETCH(int, labelsLeft);
        MoreLabeWnd panel;
        panel.SetLabels(m_labels);
        QSignalSpy deleted(&panel, &MoreLabeWnd::deleteLable);
        NaviatorItem *row = panel.GetRows().at(3);
        Answer(confirm);
        panel.onCloseLabel(row);
        QCOMPARE(panel.GetRows().size(), rowsLeft);
        QCOMPARE(deleted.count(), confirm ? 1 : 0);
        QList<LabelInfo> left;
        // Asks the service again, since the panel's row count alone would not show whether the
        // label was deleted there.
        QVERIFY(Requester::GetInstance()->GetLabelList(&left));
        QCOMPARE(left.size(), labelsLeft);
        if (confirm) {
            // The rows after the gap move up one place: old row 4 goes from x 540 to 410, and old
            // row 6 goes from the second line at (20, 60) to (670, 20).
            QCOMPARE(panel.GetRows().at(3)->pos(), QPoint(410, 20));
            QCOMPARE(panel.GetRows().at(5)->pos(), QPoint(670, 20));
        }
    }

    void refusedDeleteKeepsTheRow()
    {
        // Replaces the fake's normal reply for this path with a refusal, so the delete is
        // confirmed by the user but turned down by the service.
        m_api->Answer(QStringLiteral("POST"),
                      "/pc/label/delete",
                      Json("{'state':false,'message':'标签不存在'}"));
        MoreLabeWnd panel;
        panel.SetLabels(m_labels);
        QSignalSpy deleted(&panel, &MoreLabeWnd::deleteLable);
        QString shown;
        DialogTest::WhenModal<MyMessageBox>([&shown](MyMessageBox *box) {
            box->onConfirm();
            // Queued only after the first box is confirmed, so that this callback meets the second
            // box, which carries the refusal text. The captured string outlives both callbacks
            // because they run while onCloseLabel is still waiting.
            DialogTest::WhenModal<MyMessageBox>([&shown](MyMessageBox *refusal) {
                for (QLabel *label : refusal->findChildren<QLabel *>()) {
                    if (label->text() == QStringLiteral("标签不存在"))
                        shown = label->text();
                }
                refusal->onConfirm();
            });
        });
        panel.onCloseLabel(panel.GetRows().first());
        QCOMPARE(panel.GetRows().size(), 7);
        QCOMPARE(deleted.count(), 0);
        QCOMPARE(shown, QStringLiteral("标签不存在"));
    }

    void deletingTheLastRowHidesThePanel()
    {
        MoreLabeWnd panel;
        // One row is enough to empty the panel with a single delete, although the service holds
        // seven labels.
        panel.SetLabels({m_labels.first()});
        QSignalSpy hide(&panel, &MoreLabeWnd::hidePannel);
        Answer(true);
        panel.onCloseLabel(panel.GetRows().first());
        QVERIFY(panel.GetRows().isEmpty());
        QCOMPARE(hide.count(), 1);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated moc code has to be included after
// the class definition.
VYN_TEST_MAIN(TestMoreLabels)
#include "tst_morelabels.moc"
