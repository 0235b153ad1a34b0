// The shortcut-folder settings offscreen against the fake service: cards in
// rows, dragging a card to another slot with the sort key it is given, drops
// that send nothing, a drag cut short by losing activation, pinning, removal
// behind its question, and failures shown as toasts.
#include "client/core/DataCenter.h"
#include "client/records/ShortcutInfo.h"
#include "client/shell/FileSettingWnd.h"
#include "client/widgets/CShortcutItemUI.h"
#include "client/widgets/WidgetSetup.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/MyMessageBox.h"
#include "resources/VynResources.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"
#include "tests/client/shell/MainWindowTestStart.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

#include <memory>

using namespace DialogTest;

namespace {
// Changes() filters the recorded requests by this path and the POST method, so an empty result
// means the dialog sent no change.
const QByteArray kPath = "/pc/category/shortcut";
// A point of the card's body, away from its buttons.
const QPoint kGrip(40, 25);

// Delivers the event straight to the widget and returns once it is handled, so a test can check
// the result on its next line. The point is local to the widget and may lie outside it, as it does
// while a card is dragged away.
void SendMouse(QWidget *widget, QEvent::Type type, QPoint local, Qt::MouseButton button)
{
    // The set of buttons still down after the event: left for a press and for a move during a
    // drag, none for a release, because the released button no longer counts as held.
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Widgets handed to deleteLater() stay children of the view until their deferred delete event is
// delivered. Delivering those events at once keeps replaced cards out of later findChildren()
// counts.
void DeleteOldCards()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList CardNames(const FileSettingWnd &dialog)
{
    QStringList names;
    for (const CShortcutItemUI *card : dialog.Cards())
        names.append(card->GetName());
    return names;
}

// Gives an empty string while the toast is hidden or has no label, so comparing it with a message
// also proves that the toast is showing.
QString ToastText(const FileSettingWnd &dialog)
{
    const QList<QLabel *> labels = dialog.Toast()->findChildren<QLabel *>();
    return labels.isEmpty() || dialog.Toast()->isHidden() ? QString() : labels.first()->text();
}
} // namespace

// Stands for the main window: counts the changes the dialog tells it of.
class OwnerWindow : public QWidget
{
    Q_OBJECT
public:
    int reloads = 0;
};

// A test puts folders on the service with PutShortcuts(), opens the dialog with Dialog() and sends
// mouse events to its cards. It then checks three sides: the requests in Changes(), the cards on
// screen, and the owner's reload count. The service is shared by all tests, so init() clears what
// the previous one left.
class TestFileSettingWnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // Parent of each dialog. The dialogs are held by locals of the test methods, so they are gone
    // before this window is and are not deleted twice.
    OwnerWindow m_owner;
    // Folder name to the id the service gave it in the last PutShortcuts(); the expected request
    // bodies are built from it.
    QMap<QString, qint64> m_ids;

    // Shortcut folders on the service, each name with its sort key.
    void PutShortcuts(const QList<QPair<QString, double>> &shortcuts)
    {
        m_ids.clear();
        QList<FakeShortcut> list;
        for (const auto &[name, sort] : shortcuts) {
            const qint64 id = m_api->AddFolder(name);
            m_ids.insert(name, id);
            list.append({id, sort});
        }
        m_api->Service().Edit([&](FakeState &state) {
            state.Record(FakeApi::kUserId).shortcuts = list;
            return 0;
        });
    }

    // Listed in display order, highest sort key first. The keys lie two apart, so a drop between
    // neighbours has a midpoint of its own: 4 between 5 and 3, 2 between 3 and 1.
    QList<QPair<QString, double>> ABC() const
    {
        return {{QStringLiteral("工作资料"), 5},
                {QStringLiteral("手机相册"), 3},
                {QStringLiteral("旅行"), 1}};
    }

    // Returns null if the window is not exposed in time, since QVERIFY cannot be used in a method
    // that returns a value; callers therefore check the pointer first.
    std::unique_ptr<FileSettingWnd> Dialog()
    {
        auto dialog = std::make_unique<FileSettingWnd>(&m_owner);
        // Connected before the first load, so a change signal sent while loading would be counted
        // too and upset the tests' reload counts.
        connect(dialog.get(), &FileSettingWnd::shortcutsChanged, &m_owner, [this] {
            ++m_owner.reloads;
        });
        dialog->ReloadList(false);
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog.get()))
            return nullptr;
        return dialog;
    }

    QList<FakeRequest> Changes() const { return m_api->RequestsTo("POST", kPath); }

    // Presses card from and drags it onto the slot of card to, button held.
    // A pointer that is moved by hand first leaves the press by a few pixels.
    static void DragOnto(FileSettingWnd &dialog, int from, int to, bool nudgeFirst = true)
    {
        // The button is left down at the end, so that tests can look at the cards in mid-drag
        // before they call Release().
        SendMouse(dialog.Cards()[from], QEvent::MouseButtonPress, kGrip, Qt::LeftButton);
        if (nudgeFirst)
            SendMouse(dialog.Cards()[from], QEvent::MouseMove, kGrip + QPoint(3, 2), Qt::NoButton);
        MoveOnto(dialog, from, to);
    }

    // The pointer, still pressed on card from, brings the copy onto the slot of card to.
    static void MoveOnto(FileSettingWnd &dialog, int from, int to)
    {
        // Events keep going to the pressed card, so the target is given in that card's
        // coordinates. From card 2 at x 380 to card 0 at x 20 the offset is -360, and the pointer
        // is at (-320, 25).
        CShortcutItemUI *card = dialog.Cards()[from];
        const QPoint offset = dialog.Cards()[to]->pos() - card->pos();
        SendMouse(card, QEvent::MouseMove, kGrip + offset, Qt::NoButton);
    }

    // The release comes at the grip point of the pressed card, not over the target, so the slot
    // that counts is the one the last move found.
    static void Release(FileSettingWnd &dialog, int from)
    {
        SendMouse(dialog.Cards()[from], QEvent::MouseButtonRelease, kGrip, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        StartMainWindowTests();
        m_api = std::make_unique<FakeApi>();
        // A failure here makes Qt Test skip the test methods, which could do nothing without the
        // service.
        QVERIFY(m_api->IsRunning());
    }

    // Runs before each data row as well as each test. The shortcut list in DataCenter and the
    // request log outlive a row, and leftovers would spoil the counts.
    void init()
    {
        m_owner.reloads = 0;
        DataCenter::GetInstance()->SetShortcuts({});
        m_api->Service().ClearRequests();
    }

    void cardsInRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("viewHeight");
        // Rows of cards are 50 high with a gap of 5 between them and none after the last: 5 cards
        // make two rows, 2 * 55 - 5 = 105.
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 50;
        QTest::newRow("a full row") << 4 << 50;
        QTest::newRow("one on the second row") << 5 << 105;
        QTest::newRow("three rows") << 9 << 160;
    }

    void cardsInRows()
    {
        QFETCH(int, count);
        QFETCH(int, viewHeight);
        QList<QPair<QString, double>> shortcuts;
        // Keys fall from count to 1, so the order of creation is also the order in which the cards
        // must appear.
        for (int i = 0; i < count; ++i)
            shortcuts.append({QStringLiteral("分类文件夹%1").arg(i), double(count - i)});
        PutShortcuts(shortcuts);
        auto dialog = Dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->size(), QSize(809, 509));
        QCOMPARE(dialog->Cards().size(), count);
        for (int i = 0; i < count; ++i) {
            // Four cards to a row: card 5 falls in column 1 of row 1, at x 200 and y 55.
            QCOMPARE(dialog->Cards()[i]->geometry(),
                     QRect(20 + 180 * (i % 4), 55 * (i / 4), 175, 50));
            QCOMPARE(dialog->Cards()[i]->GetName(), shortcuts[i].first);
        }
        QCOMPARE(dialog->View()->height(), viewHeight);
        // The same for each count: more cards make the view inside taller, not the scroll area.
        QCOMPARE(dialog->ScrollArea()->geometry(), QRect(1, 80, 807, 397));
    }

    void dropGivesSortKey_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("nudgeFirst");
        // Compared as text within the request body, so the six decimals matter as well as the
        // value.
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QStringList>("order");
        const QString a = QStringLiteral("工作资料");
        const QString b = QStringLiteral("手机相册");
        const QString c = QStringLiteral("旅行");
        QTest::newRow("to the top: the former first + 0.01")
            << 2 << 0 << true << QByteArray("5.010000") << QStringList{c, a, b};
        QTest::newRow("to the bottom: the former last - 0.01")
            << 0 << 2 << true << QByteArray("0.990000") << QStringList{b, c, a};
        QTest::newRow("between 5 and 3 gives 4")
            << 2 << 1 << true << QByteArray("4.000000") << QStringList{a, c, b};
        // The neighbours are those left once the dragged folder is taken out: 3 and 1 give 2.
        // Counting the folder's own old key 5 as the upper neighbour would give 4.
        QTest::newRow("down one slot, between 3 and 1")
            << 0 << 1 << true << QByteArray("2.000000") << QStringList{b, a, c};
        QTest::newRow("a first step that already reaches the slot moves the dragged folder")
            << 2 << 1 << false << QByteArray("4.000000") << QStringList{a, c, b};
    }

    void dropGivesSortKey()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, nudgeFirst);
        QFETCH(QByteArray, sent);
        QFETCH(QStringList, order);
        PutShortcuts(ABC());
        auto dialog = Dialog();
        QVERIFY(dialog);
        DragOnto(*dialog, from, to, nudgeFirst);
        // In mid-drag the pressed card owns the floating copy, while the card at the target slot
        // already shows the dragged folder's name. Nothing may be sent before the release.
        QVERIFY(dialog->Cards()[from]->GetDragCopy());
        QCOMPARE(dialog->Cards()[to]->GetName(), ABC()[from].first);
        QVERIFY(dialog->Cards()[to]->IsDragging());
        QCOMPARE(dialog->DropIndex(), to);
        QVERIFY(Changes().isEmpty());

        Release(*dialog, from);
        DeleteOldCards();
        const QList<FakeRequest> changes = Changes();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0].plainBody,
                 "file_id=" + QByteArray::number(m_ids.value(ABC()[from].first))
                     + "&op=sort&sort=" + sent);
        QCOMPARE(CardNames(*dialog), order);
        QCOMPARE(DataCenter::GetInstance()->GetShortcuts()->size(), 3);
        QCOMPARE(DataCenter::GetInstance()->GetShortcuts()->at(0).name, order[0]);
        QCOMPARE(m_owner.reloads, 1);
        QCOMPARE(dialog->DropIndex(), -1);
        // Counts all card widgets in the view, not just those in Cards(), so a replaced card left
        // behind there would show.
        QCOMPARE(dialog->View()->findChildren<CShortcutItemUI *>().size(), 3);
    }

    void dropOnOwnSlotSendsNothing_data()
    {
        QTest::addColumn<int>("away");
        // The slot visited before the pointer returns to slot 0; 0 means that it never leaves its
        // own.
        QTest::newRow("a few pixels and let go") << 0;
        QTest::newRow("over another slot and back") << 2;
    }

    void dropOnOwnSlotSendsNothing()
    {
        QFETCH(int, away);
        PutShortcuts(ABC());
        auto dialog = Dialog();
        QVERIFY(dialog);
        DragOnto(*dialog, 0, away);
        MoveOnto(*dialog, 0, 0);
        QCOMPARE(dialog->Cards()[0]->GetName(), ABC()[0].first);
        QVERIFY(dialog->Cards()[0]->IsDragging());
        Release(*dialog, 0);
        QVERIFY(Changes().isEmpty());
        QCOMPARE(m_owner.reloads, 0);
        QCOMPARE(CardNames(*dialog), QStringList({ABC()[0].first, ABC()[1].first, ABC()[2].first}));
        for (const CShortcutItemUI *card : dialog->Cards()) {
            QVERIFY(!card->IsDragging());
            QVERIFY(!card->GetDragCopy());
        }
        // Counted without DeleteOldCards(), so even a card still waiting for its deferred deletion
        // would make this fail.
        QCOMPARE(dialog->View()->findChildren<CShortcutItemUI *>().size(), 3);
    }

    void dragCancelledOnDeactivation()
    {
        PutShortcuts(ABC());
        auto dialog = Dialog();
        QVERIFY(dialog);
        DragOnto(*dialog, 2, 1);
        // Kept because it gets one more event after the drop. DeleteOldCards() must not run in
        // between: if the drop has replaced this card, the pointer would dangle.
        CShortcutItemUI *dragged = dialog->Cards()[2];
        // Turns null when the copy is destroyed. It is checked right after the event, so the copy
        // has to go at once and not through a deferred delete.
        QPointer<CShortcutItemUI> copy = dragged->GetDragCopy();
        QVERIFY(copy);
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(dialog.get(), &deactivate);
        // Handled as a release: the copy goes and the drop is sent.
        QVERIFY(!copy);
        QCOMPARE(Changes().size(), 1);
        QVERIFY(Changes()[0].plainBody.endsWith("&op=sort&sort=4.000000"));
        // The button's own release later sends nothing more.
        SendMouse(dragged, QEvent::MouseButtonRelease, kGrip, Qt::LeftButton);
        QCOMPARE(Changes().size(), 1);
    }

    void pinToTop()
    {
        PutShortcuts(ABC());
        auto dialog = Dialog();
        QVERIFY(dialog);
        CShortcutItemUI *card = dialog->Cards()[2];
        // The press alone pins the card; no release is needed.
        SendMouse(card, QEvent::MouseButtonPress, card->GetSetTopRect().center(), Qt::LeftButton);
        DeleteOldCards();
        QCOMPARE(Changes().size(), 1);
        // Unlike a drop, pinning sends no sort key.
        QCOMPARE(Changes()[0].plainBody,
                 "file_id=" + QByteArray::number(m_ids.value(ABC()[2].first)) + "&op=top");
        QCOMPARE(CardNames(*dialog), QStringList({ABC()[2].first, ABC()[0].first, ABC()[1].first}));
        QCOMPARE(m_owner.reloads, 1);
    }

    void removalQuestion_data()
    {
        // The button name handed to Child(); empty stands for pressing Escape.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("confirmed") << QByteArray("confirmButton") << true;
        QTest::newRow("cancelled") << QByteArray("cancelButton") << false;
        QTest::newRow("closed by Escape") << QByteArray() << false;
    }

    void removalQuestion()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, removed);
        PutShortcuts(ABC());
        auto dialog = Dialog();
        QVERIFY(dialog);
        QString texts;
        // Set up before the press that brings up the question, because the handler has to answer
        // the box while it is open. The texts it collects also prove, in the rows that remove
        // nothing, that the question was really asked.
        WhenModal<MyMessageBox>([&](MyMessageBox *box) {
            for (QLabel *label : box->findChildren<QLabel *>())
                texts += label->text() + QLatin1Char('|');
            if (answer.isEmpty())
                QTest::keyClick(box, Qt::Key_Escape);
            else
                Click(Child<CLabelButton>(box, answer.constData()));
        });
        CShortcutItemUI *card = dialog->Cards()[1];
        SendMouse(card, QEvent::MouseButtonPress, card->GetCloseRect().center(), Qt::LeftButton);
        DeleteOldCards();
        QVERIFY(texts.contains(QStringLiteral("确认要取消当前分类文件夹？")));
        QVERIFY(texts.contains(QStringLiteral("仅取消分类，不会删除文件夹！")));
        const qint64 folder = m_ids.value(ABC()[1].first);
        if (!removed) {
            QVERIFY(Changes().isEmpty());
            QCOMPARE(dialog->Cards().size(), 3);
            QCOMPARE(m_owner.reloads, 0);
            return;
        }
        QCOMPARE(Changes().size(), 1);
        QCOMPARE(Changes()[0].plainBody, "file_id=" + QByteArray::number(folder) + "&op=delete");
        QCOMPARE(CardNames(*dialog), QStringList({ABC()[0].first, ABC()[2].first}));
        QCOMPARE(ToastText(*dialog), QStringLiteral("删除成功"));
        QCOMPARE(m_owner.reloads, 1);
        // Only the shortcut went: the folder is still in the drive.
        const bool folderKept = m_api->Service().Edit(
            [&](FakeState &state) { return state.Entry(folder) != nullptr; });
        QVERIFY(folderKept);
    }

    void refusedChangeShowsError_data()
    {
        QTest::addColumn<bool>("drag");
        QTest::newRow("a drop") << true;
        QTest::newRow("pin to top") << false;
    }

    void refusedChangeShowsError()
    {
        QFETCH(bool, drag);
        PutShortcuts(ABC());
        auto dialog = Dialog();
        QVERIFY(dialog);
        // Removed elsewhere meanwhile: the service no longer knows the shortcut.
        m_api->Service().Edit([](FakeState &state) {
            // Done after the dialog has loaded, so it still shows three cards. The last entry is
            // the one with key 1, which is card 2, the card used below.
            state.Record(FakeApi::kUserId).shortcuts.removeLast();
            return 0;
        });
        CShortcutItemUI *card = dialog->Cards()[2];
        if (drag) {
            DragOnto(*dialog, 2, 0);
            Release(*dialog, 2);
        } else {
            SendMouse(
                card, QEvent::MouseButtonPress, card->GetSetTopRect().center(), Qt::LeftButton);
        }
        // The request did go out and was refused, so the owner must not be told and the local list
        // must keep its three entries.
        QCOMPARE(Changes().size(), 1);
        QCOMPARE(ToastText(*dialog), QStringLiteral("快捷入口不存在"));
        QCOMPARE(m_owner.reloads, 0);
        QCOMPARE(DataCenter::GetInstance()->GetShortcuts()->size(), 3);
        // A refused drop must end the drag too, or the dialog would go on holding a target slot.
        QCOMPARE(dialog->DropIndex(), -1);
    }
};

VYN_TEST_MAIN(TestFileSettingWnd)
#include "tst_filesettingwnd.moc"
