// The main window's key table without a window: a key of the shortcut table,
// or an id without a key, on the page that shows, and the window's action or
// the page's key it runs.
#include "client/shell/MainWindowKeyTable.h"
#include "client/widgets/ShortcutManager.h"
#include "testing/support/TestMain.h"

#include <QtTest>

using Action = MainWindowKeyTable::Action;
using Key = MainWindowKeyTable::Key;
using Page = MainWindowKeyTable::Page;

// Checks in two steps how a shortcut becomes a command: ShortcutManager turns modifiers and key
// into an id, and MainWindowKeyTable::Lookup turns that id and the visible page into an entry. The
// Row and IdRow helpers fill one shared set of columns, and lookup() runs once for each row, so a
// new case needs just one more line. An entry is expected to name a window action, a page key or
// neither, with extend set apart from them. ShortcutManager is a process-wide singleton and is
// initialised before the rows run.
class TestMainWindowKeyTable : public QObject
{
    Q_OBJECT

    // A window action, or none for both.
    static void Row(const char *name, int key, int modifiers, Page page, Action action, bool extend)
    {
        // The type of the fifth argument picks the overload: an Action fills the action column and
        // leaves pageKey at None. The values must follow the order of the addColumn calls, and the
        // enums are cast because those columns hold int.
        QTest::newRow(name) << key << modifiers << 0 << int(page) << int(action) << int(Key::None)
                            << extend;
    }
    // A key of the visible page.
    static void Row(const char *name, int key, int modifiers, Page page, Key pageKey, bool extend)
    {
        QTest::newRow(name) << key << modifiers << 0 << int(page) << int(Action::None)
                            << int(pageKey) << extend;
    }
    // Leaves the key at 0, which makes lookup() skip ShortcutManager and pass the id straight to
    // the key table.
    static void IdRow(const char *name, int id, Page page, Action action)
    {
        QTest::newRow(name) << 0 << 0 << id << int(page) << int(action) << int(Key::None) << false;
    }

private slots:
    // Runs once before the first row, since lookup() asks this same instance for the ids.
    void initTestCase() { ShortcutManager::GetInstance()->Init(nullptr); }

    // Qt Test pairs this with lookup() by the _data suffix.
    void lookup_data()
    {
        // Column names and types must match the QFETCH calls in lookup(), and their order the
        // values streamed by the row helpers.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("id"); // looked up when there is no key
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("pageKey");
        QTest::addColumn<bool>("extend");
        // Plain ints, so that ctrl | shift is an int as well and fits the modifiers column.
        const int ctrl = Qt::ControlModifier;
        const int alt = Qt::AltModifier;
        const int shift = Qt::ShiftModifier;
        const int none = Qt::NoModifier;
        // The window's keys act whatever page shows, and with none.
        Row("Ctrl+1 on the transfers", Qt::Key_1, ctrl, Page::Transfer, Action::ShowFiles, false);
        Row("Ctrl+2 on the files", Qt::Key_2, ctrl, Page::Files, Action::ShowTransfers, false);
        // Page::None still gives a window action here, while Ctrl+R with no page gives nothing, as
        // that is a page's key.
        Row("Ctrl+3 with no page", Qt::Key_3, ctrl, Page::None, Action::ShowShares, false);
        Row("Ctrl+4 on the shares", Qt::Key_4, ctrl, Page::Share, Action::ShowRecycle, false);
        Row("Ctrl+U", Qt::Key_U, ctrl, Page::Files, Action::ShowUploads, false);
        Row("Ctrl+D", Qt::Key_D, ctrl, Page::Recycle, Action::ShowDownloads, false);
        Row("Ctrl+J", Qt::Key_J, ctrl, Page::Files, Action::ShowReceived, false);
        Row("Ctrl+L", Qt::Key_L, ctrl, Page::Files, Action::ShowLinkTasks, false);
        Row("Alt+H", Qt::Key_H, alt, Page::Transfer, Action::Settings, false);
        IdRow("the tray's settings id", 9, Page::Files, Action::Settings);
        Row("Ctrl+F on the recycle bin", Qt::Key_F, ctrl, Page::Recycle, Action::Find, false);
        Row("Ctrl+Shift+W", Qt::Key_W, ctrl | shift, Page::Share, Action::SignOut, false);
        IdRow("the exit id", 16, Page::None, Action::Exit);
        Row("Up", Qt::Key_Up, none, Page::Recycle, Key::StepUp, false);
        // Shift keeps the same page key and only turns extend on; the plain arrow expects it off.
        Row("Shift+Up", Qt::Key_Up, shift, Page::Recycle, Key::StepUp, true);
        Row("Down", Qt::Key_Down, none, Page::Files, Key::StepDown, false);
        Row("Shift+Down", Qt::Key_Down, shift, Page::Files, Key::StepDown, true);
        Row("Left", Qt::Key_Left, none, Page::Transfer, Key::StepLeft, false);
        Row("Shift+Left", Qt::Key_Left, shift, Page::Transfer, Key::StepLeft, true);
        Row("Right", Qt::Key_Right, none, Page::Share, Key::StepRight, false);
        Row("Shift+Right", Qt::Key_Right, shift, Page::Share, Key::StepRight, true);

        // The files page's keys.
        Row("Ctrl+R on the files", Qt::Key_R, ctrl, Page::Files, Key::Refresh, false);
        Row("Ctrl+Left on the files", Qt::Key_Left, ctrl, Page::Files, Key::ViewLeft, false);
        Row("Ctrl+Right on the files", Qt::Key_Right, ctrl, Page::Files, Key::ViewRight, false);
        Row("F2 on the files", Qt::Key_F2, none, Page::Files, Key::Rename, false);
        // Two shortcuts may lead to one page key: F2 and Alt+C both rename, as Enter and Alt+Down
        // both open.
        Row("Alt+C on the files", Qt::Key_C, alt, Page::Files, Key::Rename, false);
        Row("Ctrl+A on the files", Qt::Key_A, ctrl, Page::Files, Key::SelectAll, false);
        Row("Alt+Up on the files", Qt::Key_Up, alt, Page::Files, Key::Parent, false);
        Row("Ctrl+C on the files", Qt::Key_C, ctrl, Page::Files, Key::Copy, false);
        Row("Ctrl+V on the files", Qt::Key_V, ctrl, Page::Files, Key::Paste, false);
        Row("Ctrl+X on the files", Qt::Key_X, ctrl, Page::Files, Key::Cut, false);
        Row("Del on the files", Qt::Key_Delete, none, Page::Files, Key::Delete, false);
        Row("Enter on the files", Qt::Key_Return, none, Page::Files, Key::Open, false);
        Row("Alt+Down on the files", Qt::Key_Down, alt, Page::Files, Key::Open, false);
        Row("Alt+S on the files", Qt::Key_S, alt, Page::Files, Key::Share, false);
        Row("Alt+M on the files", Qt::Key_M, alt, Page::Files, Key::Move, false);
        Row("Alt+D on the files", Qt::Key_D, alt, Page::Files, Key::Star, false);
        Row("Ctrl+I on the files", Qt::Key_I, ctrl, Page::Files, Key::Property, false);

        // The list pages take fewer.
        Row("Ctrl+R on the recycle bin", Qt::Key_R, ctrl, Page::Recycle, Key::Refresh, false);
        Row("Ctrl+A on the recycle bin", Qt::Key_A, ctrl, Page::Recycle, Key::SelectAll, false);
        Row("Del on the recycle bin", Qt::Key_Delete, none, Page::Recycle, Key::Delete, false);
        Row("Enter on the recycle bin", Qt::Key_Return, none, Page::Recycle, Key::Open, false);
        // Action::None selects the first overload, so the row expects neither an action nor a page
        // key.
        Row("Ctrl+C on the recycle bin", Qt::Key_C, ctrl, Page::Recycle, Action::None, false);
        Row("Ctrl+R on the shares", Qt::Key_R, ctrl, Page::Share, Key::Refresh, false);
        Row("Ctrl+A on the shares", Qt::Key_A, ctrl, Page::Share, Key::SelectAll, false);
        Row("Ctrl+C on the shares", Qt::Key_C, ctrl, Page::Share, Key::Copy, false);
        Row("Del on the shares", Qt::Key_Delete, none, Page::Share, Key::Delete, false);
        Row("Enter on the shares", Qt::Key_Return, none, Page::Share, Key::Open, false);
        Row("Ctrl+R on the transfers", Qt::Key_R, ctrl, Page::Transfer, Key::Refresh, false);
        Row("Ctrl+A on the transfers", Qt::Key_A, ctrl, Page::Transfer, Key::SelectAll, false);
        Row("Ctrl+C on the transfers", Qt::Key_C, ctrl, Page::Transfer, Key::Copy, false);
        Row("Del on the transfers", Qt::Key_Delete, none, Page::Transfer, Key::Delete, false);
        Row("Alt+Down on the transfers", Qt::Key_Down, alt, Page::Transfer, Key::Open, false);

        // Keys of the files page elsewhere, and keys that are no shortcut.
        Row("Ctrl+V on the transfers", Qt::Key_V, ctrl, Page::Transfer, Action::None, false);
        Row("Alt+Up on the shares", Qt::Key_Up, alt, Page::Share, Action::None, false);
        Row("Ctrl+Left on the recycle bin", Qt::Key_Left, ctrl, Page::Recycle, Action::None, false);
        Row("Ctrl+R with no page", Qt::Key_R, ctrl, Page::None, Action::None, false);
        // Modifiers count exactly: Ctrl+Shift+W signs out, but without Shift nothing may run. The
        // next row is the reverse, Ctrl+1 with a Shift too many.
        Row("Ctrl+W", Qt::Key_W, ctrl, Page::Files, Action::None, false);
        Row("Ctrl+Shift+1", Qt::Key_1, ctrl | shift, Page::Files, Action::None, false);
        IdRow("the selection id with no key", 33, Page::Files, Action::None);
        IdRow("an id outside the table", 99, Page::Files, Action::None);
    }

    // For "Shift+Up" the key is set, so the id comes from ShortcutManager; Lookup with that id and
    // Page::Recycle must then give Action::None, Key::StepUp and extend true.
    void lookup()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, id);
        QFETCH(int, page);
        QFETCH(int, action);
        QFETCH(int, pageKey);
        QFETCH(bool, extend);
        if (key != 0) {
            id = ShortcutManager::GetInstance()->GetShortcutId(modifiers, key);
            // An id of 0 counts as no shortcut, which is accepted only where the row expects
            // nothing. Such a row may also have a real id, as Ctrl+V does on the transfers, where
            // the page decides.
            QVERIFY(id != 0 || (action == int(Action::None) && pageKey == int(Key::None)));
        }
        // An id of 0 is looked up too and has to yield an empty entry.
        const MainWindowKeyTable::Entry entry = MainWindowKeyTable::Lookup(id, Page(page));
        // Action and page key are both compared in each row, so an entry that sets the two at once
        // fails.
        QCOMPARE(int(entry.action), action);
        QCOMPARE(int(entry.key), pageKey);
        QCOMPARE(entry.extend, extend);
    }
};

VYN_TEST_MAIN(TestMainWindowKeyTable)
#include "tst_mainwindowkeytable.moc"
