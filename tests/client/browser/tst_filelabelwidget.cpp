// The label panel against the fake service: which row holds which label,
// how many rows fit, the "更多" row, hiding the rows, and deleting a label
// with the toast and refresh that follow.
#include "client/browser/CFileLabelWidget.h"
#include "client/records/LabelInfo.h"
#include "client/widgets/NaviatorItem.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/MyMessageBox.h"
#include "resources/VynResources.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/fakeservice/FakeState.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FilesPageFixture.h"
#include "testing/support/PageRefresherStandIn.h"
#include "testing/support/TestMain.h"
#include "testing/support/WindowNoticesStandIn.h"

#include <QCursor>
#include <QMenu>
#include <QScreen>

using namespace FileViewFixture;

// Stands in for the main window: it records the toasts and refreshes the
// panel asks of it.
class RecordingWindow : public QWidget, public WindowNoticesStandIn, public PageRefresherStandIn
{
    Q_OBJECT
public:
    // Each toast is kept as its text and its kind, in order of arrival. deletingALabel compares
    // the whole list, so a second toast fails the test just as a wrong one does.
    QList<QPair<QString, int>> toasts;
    int refreshes = 0;

    void ShowNotifyMessage(QString msg, int type) override { toasts.append({msg, type}); }
    void RefreshFilePage() override { ++refreshes; }
};

namespace {
// The braces fill LabelInfo by position, so this depends on its members staying in the order id,
// name, colour, default flag.
LabelInfo Label(const QString &id, const QString &name, const QString &color, int isDefault = 0)
{
    return {id, name, color, isDefault};
}

// Two defaults among forty others, none of them the star entry.
QList<LabelInfo> ManyLabels()
{
    QList<LabelInfo> list;
    for (int i = 0; i < 40; ++i) {
        // Ids run from 100 to 139 and names from 标签0 to 标签39, all in one colour, so a row's text
        // tells which list entry it came from.
        list.append(Label(QString::number(100 + i), QStringLiteral("标签%1").arg(i), "#43BA80"));
        // The defaults land at positions 6 and 12 of the 42 entries. Neither stands at the front,
        // so a panel that kept the list's order would fail defaultsFirstThenOthers.
        if (i == 5)
            list.append(Label("1", QStringLiteral("工作"), "#2670FC", 1));
        if (i == 10)
            list.append(Label("2", QStringLiteral("个人"), "#FF4B30", 1));
    }
    return list;
}

// None of these is a default, so the panel keeps their order. Id and name share the index: 短4 has
// the id 204, which the pop-up test relies on.
QList<LabelInfo> FewLabels(int count)
{
    QList<LabelInfo> list;
    for (int i = 0; i < count; ++i)
        list.append(Label(QString::number(200 + i), QStringLiteral("短%1").arg(i), "#CCCCCC"));
    return list;
}
} // namespace

class TestFileLabelWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // Owns the panel as its Qt parent. Resetting the window also destroys the panel, and m_panel
    // dangles from then until the next call of Panel().
    std::unique_ptr<RecordingWindow> m_window;
    CFileLabelWidget *m_panel = nullptr;

    // Builds a fresh window and panel for one test. The fake service has to be running already,
    // because loadsTheAccountsLabels finds the account's labels in place as soon as this returns.
    // The size is set before the window is shown, and the height decides how many rows fit.
    CFileLabelWidget &Panel(int height)
    {
        m_window = std::make_unique<RecordingWindow>();
        m_panel = new CFileLabelWidget(m_window.get());
        m_panel->resize(155, height);
        m_window->show();
        return *m_panel;
    }

private slots:
    void initTestCase()
    {
        InitVynResources();
        Center()->InitLabelColors();
    }

    void init()
    {
        m_api = std::make_unique<FakeApi>();
        // When a check in init() fails, Qt Test skips the test function, so no panel is built
        // without a service behind it.
        QVERIFY(m_api->IsRunning());
    }

    void cleanup()
    {
        // The window goes first so that the panel is destroyed while the service it talks to still
        // exists.
        m_window.reset();
        m_api.reset();
    }

    void loadsTheAccountsLabels()
    {
        CFileLabelWidget &panel = Panel(300);
        QVERIFY(panel.IsLoaded());
        QCOMPARE(panel.GetFilled(), 2);
        // The service lists the newest first.
        QCOMPARE(panel.GetRows()[0]->text(), QStringLiteral("个人"));
        QCOMPARE(panel.GetRows()[1]->text(), QStringLiteral("工作"));
        // The row at index kLabelRows comes after the label rows and is the "更多" row. Two labels
        // fit into a height of 300, so it stays hidden.
        QVERIFY(panel.GetRows()[CFileLabelWidget::kLabelRows]->isHidden());
        QList<LabelInfo> stored;
        // Loading the panel also leaves the labels in the list that Center() hands out, not just
        // in the rows.
        Center()->GetLabelList(&stored);
        QCOMPARE(stored.size(), 2);
    }

    void defaultsFirstThenOthers()
    {
        CFileLabelWidget &panel = Panel(300);
        panel.SetLabels(ManyLabels());
        const QList<NaviatorItem *> &rows = panel.GetRows();
        // Of the 42 labels 30 get a row: the two defaults and 标签0 to 标签27. The remaining twelve
        // have none.
        QCOMPARE(panel.GetFilled(), 30);
        // The defaults keep their order among themselves: 工作 stands before 个人 in the list and so
        // comes first here. They carry no tool tip, while the other labels repeat their text in
        // one.
        QCOMPARE(rows[0]->text(), QStringLiteral("工作"));
        QCOMPARE(rows[0]->GetIcon(), QStringLiteral("label_blue"));
        QCOMPARE(rows[0]->toolTip(), QString());
        QCOMPARE(rows[1]->text(), QStringLiteral("个人"));
        QCOMPARE(rows[1]->GetIcon(), QStringLiteral("label_red"));
        QCOMPARE(rows[1]->toolTip(), QString());
        for (int i = 2; i < 30; ++i) {
            // The two defaults push the others down by two, so row 2 shows 标签0 and row 29 shows
            // 标签27.
            QCOMPARE(rows[i]->text(), QStringLiteral("标签%1").arg(i - 2));
            QCOMPARE(rows[i]->toolTip(), rows[i]->text());
            QCOMPARE(rows[i]->GetIcon(), QStringLiteral("label_green"));
        }
        QCOMPARE(rows[30]->text(), QStringLiteral("更多"));
        // This is also the id of the default label 工作 in row 0, so an id alone does not tell the
        // "更多" row from a label.
        QCOMPARE(rows[30]->GetId(), QStringLiteral("1"));
        QCOMPARE(rows[30]->GetIcon(), QStringLiteral("label_more"));
    }

    void starEntryAndUnknownColours()
    {
        CFileLabelWidget &panel = Panel(300);
        // The entries are given in the reverse of the expected order: ordinary, star, default must
        // come out as star, default, ordinary. The star is known by its id "0" and gets its own
        // icon, and a colour the panel does not know falls back to label_white.
        panel.SetLabels({Label("300", QStringLiteral("杂项"), "#123456"),
                         Label("0", QStringLiteral("星标"), QString()),
                         Label("1", QStringLiteral("工作"), "#2670FC", 1)});
        const QList<NaviatorItem *> &rows = panel.GetRows();
        QCOMPARE(panel.GetFilled(), 3);
        QCOMPARE(rows[0]->GetId(), QStringLiteral("0"));
        QCOMPARE(rows[0]->GetIcon(), QStringLiteral("Star_blue"));
        QCOMPARE(rows[0]->text(), QStringLiteral("星标"));
        QCOMPARE(rows[1]->text(), QStringLiteral("工作"));
        QCOMPARE(rows[2]->text(), QStringLiteral("杂项"));
        QCOMPARE(rows[2]->GetIcon(), QStringLiteral("label_white"));
        QSignalSpy star(&panel, &CFileLabelWidget::showStar);
        QSignalSpy label(&panel, &CFileLabelWidget::showLabel);
        // Both rows go through the same slot. The star row must raise showStar alone, and the
        // label row must raise showLabel with its id, so each spy ends up with exactly one signal.
        panel.onChildItemSelected(rows[0], true);
        panel.onChildItemSelected(rows[2], true);
        QCOMPARE(star.size(), 1);
        QCOMPARE(label.size(), 1);
        QCOMPARE(label.first().first().toString(), QStringLiteral("300"));
    }

    void capacityAndTheMoreRow_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("labels");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QList<int>>("rowYs");
        QTest::addColumn<int>("moreY");
        // Capacity is (height - 70) / 31 rounded down: 163 gives 93 / 31 = 3, 90 gives 0 and 300
        // gives 7. Rows start at 35 and follow 32 apart, so after three rows the "更多" row sits at
        // 35 + 3 * 32 = 131. A moreY of -1 means that row is hidden.
        QTest::newRow("163, five labels") << 163 << 5 << 3 << QList<int>{35, 67, 99} << 131;
        QTest::newRow("90, five labels") << 90 << 5 << 0 << QList<int>{} << 35;
        QTest::newRow("300, five labels")
            << 300 << 5 << 7 << QList<int>{35, 67, 99, 131, 163} << -1;
    }

    void capacityAndTheMoreRow()
    {
        QFETCH(int, height);
        QFETCH(int, labels);
        QFETCH(int, capacity);
        QFETCH(QList<int>, rowYs);
        QFETCH(int, moreY);
        CFileLabelWidget &panel = Panel(height);
        panel.SetLabels(FewLabels(labels));
        panel.UpdateLayout();
        QCOMPARE(panel.GetRowCapacity(), capacity);
        QList<int> shown;
        for (int i = 0; i < CFileLabelWidget::kLabelRows; ++i) {
            // isHidden() reads the row's own flag, whatever the state of its parents. Collecting
            // the positions checks the number of rows and their places in one comparison.
            if (!panel.GetRows()[i]->isHidden())
                shown.append(panel.GetRows()[i]->y());
        }
        QCOMPARE(shown, rowYs);
        NaviatorItem *more = panel.GetRows()[CFileLabelWidget::kLabelRows];
        QCOMPARE(!more->isHidden(), moreY >= 0);
        if (moreY >= 0)
            QCOMPARE(more->y(), moreY);
        // With five labels, a capacity of 3 leaves two hidden, 0 leaves all five, and 7 leaves
        // none.
        QCOMPARE(panel.GetHiddenLabels().size(), labels - qMin(capacity, labels));
        std::unique_ptr<QMenu> menu(panel.BuildMoreMenu());
        // BuildMoreMenu() returns null when every label has a row. Otherwise the caller owns the
        // menu, and here it is gone before cleanup() destroys the panel.
        QCOMPARE(menu != nullptr, moreY >= 0);
    }

    // On a low window the labels that do not fit are reached through "更多":
    // its pop-up must show their rows, and a click on one opens the label.
    void morePopUpShowsAndOpensTheOtherLabels()
    {
        CFileLabelWidget &panel = Panel(163);
        panel.SetLabels(FewLabels(5));
        panel.UpdateLayout();
        std::unique_ptr<QMenu> menu(panel.BuildMoreMenu());
        QVERIFY(menu);
        QSignalSpy opened(&panel, &CFileLabelWidget::showLabel);
        // popup() returns at once, unlike exec(), so the test can go on to inspect and click the
        // open menu.
        menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        QList<NaviatorItem *> rows;
        for (NaviatorItem *row : menu->findChildren<NaviatorItem *>()) {
            // A row counts only if it is visible and lies wholly inside the menu. A menu that held
            // the rows but was too small to show them would fail.
            const QRect shown(row->mapTo(menu.get(), QPoint(0, 0)), row->size());
            if (row->isVisibleTo(menu.get()) && menu->rect().contains(shown))
                rows.append(row);
        }
        QCOMPARE(rows.size(), 2);
        NaviatorItem *last = rows.last();
        QCOMPARE(last->text(), QStringLiteral("短4"));
        QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(30, last->height() / 2));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), QStringLiteral("204"));
    }

    void hiddenRowsStayHiddenAcrossResizes()
    {
        CFileLabelWidget &panel = Panel(163);
        panel.SetLabels(FewLabels(5));
        panel.UpdateLayout();
        QTest::mouseClick(panel.GetHideToggle(), Qt::LeftButton);
        QCOMPARE(panel.GetHideToggle()->text(), QStringLiteral("显示"));
        panel.resize(155, 400);
        for (NaviatorItem *row : panel.GetRows())
            QVERIFY(row->isHidden());
        // While the rows are hidden a resize does not recompute the capacity, so it still has the
        // 3 from the height of 163. Showing them again lays out for the current height, 330 / 31 =
        // 10.
        QCOMPARE(panel.GetRowCapacity(), 3);
        QTest::mouseClick(panel.GetHideToggle(), Qt::LeftButton);
        QCOMPARE(panel.GetHideToggle()->text(), QStringLiteral("隐藏"));
        QCOMPARE(panel.GetRowCapacity(), (400 - 70) / 31);
        int shown = 0;
        // The loop includes the "更多" row, so a count of five also proves that this row stays
        // hidden now that all labels fit.
        for (NaviatorItem *row : panel.GetRows())
            shown += row->isHidden() ? 0 : 1;
        QCOMPARE(shown, 5);
    }

    void deletingALabel_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("accepted") << "real"
                                  << "删除成功" << 3 << 1;
        QTest::newRow("refused with a reason") << "unknown"
                                               << "标签不存在" << 2 << 0;
        QTest::newRow("refused without a reason") << "silent"
                                                  << "删除失败" << 2 << 0;
    }

    void deletingALabel()
    {
        QFETCH(QString, which);
        QFETCH(QString, toast);
        QFETCH(int, kind);
        QFETCH(int, refreshes);
        CFileLabelWidget &panel = Panel(300);
        NaviatorItem *row = panel.GetRows()[0];
        // DeleteLabel() takes the id from the row, so changing it here makes the service refuse a
        // label it does not have.
        if (which == QStringLiteral("unknown"))
            row->SetId(QStringLiteral("999"));
        if (which == QStringLiteral("silent"))
            m_api->Answer(QStringLiteral("POST"), "/pc/label/delete", Json("{'state':false}"));
        // A cached folder shows whether the local tree was dropped: it must be gone after an
        // accepted delete and still be there after a refused one.
        LocalFolder cached(QStringLiteral("4242"));
        cached.Put();
        // The answer has to be arranged beforehand, since DeleteLabel() does not return until its
        // modal box is closed.
        DialogTest::WhenModal<MyMessageBox>([](MyMessageBox *box) { box->onConfirm(); });
        panel.DeleteLabel(row);
        QCOMPARE(m_window->toasts, (QList<QPair<QString, int>>{{toast, kind}}));
        QCOMPARE(m_window->refreshes, refreshes);
        QCOMPARE(Center()->IsDirNodeExist(QStringLiteral("4242")), refreshes == 0);
        // Counted in the service's own state, not in the panel: the account starts with two
        // labels, and only the accepted delete leaves one.
        const int left = m_api->Service().Edit(
            [](FakeState &state) { return state.Record(FakeApi::kUserId).labels.size(); });
        QCOMPARE(left, which == QStringLiteral("real") ? 1 : 2);
    }

    // A hovered row whose leave never came, as when a window opened over it
    // under X11: here the row gets its enter alone while the pointer lies
    // outside every window. With the pointer elsewhere, the row shows neither
    // the hover look nor its pencil and bin once its window is active again
    // after the delete box, or once the row is shown again.
    void hoverLookIsReadAgain_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::newRow("the delete box closed over it") << true;
        QTest::newRow("hidden and shown again") << false;
    }

    void hoverLookIsReadAgain()
    {
        QFETCH(bool, dialog);
        CFileLabelWidget &panel = Panel(300);
        m_window->resize(400, 400);
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        NaviatorItem *row = panel.GetRows()[0];
        // Taken before the enter event, as the look that the row must return to pixel for pixel.
        const QImage plain = row->grab().toImage();
        // Outside every window: the pointer is known to no window.
        const QPoint away = QGuiApplication::primaryScreen()->geometry().bottomRight();
        QCursor::setPos(away);
        const QPoint over = row->mapToGlobal(row->rect().center());
        QEnterEvent enter(row->rect().center(), row->rect().center(), over);
        QApplication::sendEvent(row, &enter);
        // Without this check the last comparison would also pass if the enter event had never
        // changed the row.
        QVERIFY(row->grab().toImage() != plain);

        if (dialog) {
            DialogTest::WhenModal<MyMessageBox>([](MyMessageBox *box) { box->onCancel(); });
            panel.DeleteLabel(row);
            // As the window manager hands the activation back.
            QApplication::setActiveWindow(nullptr);
            // Clearing the active window first makes this a real change of activation, so the
            // window is told that it became active again.
            QApplication::setActiveWindow(m_window.get());
            QTRY_VERIFY(QApplication::activeWindow() == m_window.get());
        } else {
            panel.SetItemsVisible(false);
            panel.SetItemsVisible(true);
        }
        QCOMPARE(row->grab().toImage(), plain);
    }

    void cancelledDeleteSendsNothing()
    {
        CFileLabelWidget &panel = Panel(300);
        DialogTest::WhenModal<MyMessageBox>([](MyMessageBox *box) { box->onCancel(); });
        panel.DeleteLabel(panel.GetRows()[0]);
        // The request log is checked as well as the toasts, because a delete sent without any
        // message would otherwise go unnoticed.
        QVERIFY(m_api->RequestsTo(QStringLiteral("POST"), "/pc/label/delete").isEmpty());
        QVERIFY(m_window->toasts.isEmpty());
    }
};

VYN_TEST_MAIN(TestFileLabelWidget)
#include "tst_filelabelwidget.moc"
