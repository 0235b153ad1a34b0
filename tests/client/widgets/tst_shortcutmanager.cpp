/*
 * Checks the shortcut table of ShortcutManager: looking up an id by modifiers and key, and reading
 * rows by index. The table is one object for the whole process and starts empty, so the first test
 * examines it before Init and then fills it. Later tests fetch it through Table(), which fills it
 * only if that has not happened yet. In lookups, id 0 stands for no match.
 */
#include "client/widgets/ShortcutManager.h"
#include "testing/support/TestMain.h"

namespace {
const int kCtrl = Qt::ControlModifier;
const int kShift = Qt::ShiftModifier;
const int kAlt = Qt::AltModifier;
const int kNone = Qt::NoModifier;

// Lets a test run alone or after the others: Init is called only while the table is empty, so an
// already filled table is left as it is.
ShortcutManager *Table()
{
    ShortcutManager *table = ShortcutManager::GetInstance();
    if (table->GetCount() == 0)
        table->Init(nullptr);
    return table;
}
} // namespace

class TestShortcutManager : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: the table is a process-wide singleton.
    void emptyUntilInit()
    {
        // Taken directly and not through Table(), which would fill the table before the empty
        // state could be checked.
        ShortcutManager *table = ShortcutManager::GetInstance();
        QCOMPARE(table->GetCount(), 0);
        // Combinations that do have ids after Init are among these, such as Ctrl with 1 or plain
        // Down, so the zeros come from the table being empty.
        for (int key : {int(Qt::Key_Down), int(Qt::Key_Return), int(Qt::Key_1), int(Qt::Key_F2)}) {
            for (int modifiers : {kNone, kCtrl, kShift, kAlt})
                QCOMPARE(table->GetShortcutId(modifiers, key), 0);
        }
        ShortcutKeyInfo info;
        QVERIFY(!table->GetAt(0, info));
        table->Init(nullptr);
        // With 38 rows the valid indexes run from 0 to 37, which the row tests below rely on.
        QCOMPARE(table->GetCount(), 38);
    }

    void ids_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("id");
        // The casts to int are needed because QTest checks that the type of each streamed value
        // equals its column's type, and Qt::Key is an enum.
        QTest::newRow("ctrl 1") << kCtrl << int(Qt::Key_1) << 1;
        QTest::newRow("ctrl shift 1: modifiers must be equal")
            << (kCtrl | kShift) << int(Qt::Key_1) << 0;
        QTest::newRow("down") << kNone << int(Qt::Key_Down) << 26;
        QTest::newRow("shift down") << kShift << int(Qt::Key_Down) << 31;
        // Several combinations may lead to one id: Alt+Down and Return both give 22, while Down
        // alone gives 26 and Shift+Down 31.
        QTest::newRow("alt down opens") << kAlt << int(Qt::Key_Down) << 22;
        QTest::newRow("return opens") << kNone << int(Qt::Key_Return) << 22;
        // Qt reports the keypad's Enter as a key separate from Return, and the table has no row
        // for it.
        QTest::newRow("keypad enter") << kNone << int(Qt::Key_Enter) << 0;
        // The keypad modifier is compared like the others and not masked out, so Down with it set
        // no longer matches the plain Down row.
        QTest::newRow("keypad modifier") << int(Qt::KeypadModifier) << int(Qt::Key_Down) << 0;
        QTest::newRow("keypad return") << int(Qt::KeypadModifier) << int(Qt::Key_Return) << 0;
        QTest::newRow("ctrl left") << kCtrl << int(Qt::Key_Left) << 11;
        QTest::newRow("f2 renames") << kNone << int(Qt::Key_F2) << 13;
        QTest::newRow("alt c renames too") << kAlt << int(Qt::Key_C) << 13;
        QTest::newRow("ctrl c copies") << kCtrl << int(Qt::Key_C) << 18;
        QTest::newRow("sign out") << (kCtrl | kShift) << int(Qt::Key_W) << 15;
        // Such a row can hold key 0 with no modifiers, as the one at index 27 does. A plain
        // comparison would return its id 32 for this input, so disabled rows have to be passed
        // over.
        QTest::newRow("the disabled rows never match") << kNone << 0 << 0;
        QTest::newRow("plain letter") << kNone << int(Qt::Key_A) << 0;
    }

    void ids()
    {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(int, id);
        QCOMPARE(Table()->GetShortcutId(modifiers, key), id);
    }

    void rows_data()
    {
        // An index is a row's place in the table and is independent of its id: index 9 holds id
        // 11, and index 29 holds id 14.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("key");
        QTest::addColumn<qint64>("modifiers");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("first") << 0 << 1 << int(Qt::Key_1) << qint64(kCtrl) << "Ctrl+1"
                               << "打开我的文件窗口" << false;
        QTest::newRow("arrow text") << 9 << 11 << int(Qt::Key_Left) << qint64(kCtrl) << "Ctrl+←"
                                    << "文件视图向左切换" << false;
        QTest::newRow("delete") << 15 << 21 << int(Qt::Key_Delete) << qint64(kNone) << "Del"
                                << "删除" << false;
        // A row that exists for its text alone: the gesture has no key, so key and modifiers are 0
        // and the row is disabled.
        QTest::newRow("documents a mouse selection")
            << 27 << 32 << 0 << qint64(kNone) << "选择文件+Shift"
            << "连选" << true;
        QTest::newRow("find, with the key's own name")
            << 29 << 14 << int(Qt::Key_F) << qint64(kCtrl) << "Ctrl+F"
            << "文件查找" << false;
        QTest::newRow("sign out") << 36 << 15 << int(Qt::Key_W) << qint64(kCtrl | kShift)
                                  << "Ctrl+Shift+W"
                                  << "退出登录" << false;
        QTest::newRow("last") << 37 << 38 << int(Qt::Key_H) << qint64(kAlt) << "Alt+H"
                              << "查看设置" << false;
    }

    void rows()
    {
        QFETCH(int, index);
        QFETCH(int, id);
        QFETCH(int, key);
        QFETCH(qint64, modifiers);
        QFETCH(QString, keyText);
        QFETCH(QString, description);
        QFETCH(bool, disabled);
        ShortcutKeyInfo info;
        QVERIFY(Table()->GetAt(index, info));
        QCOMPARE(info.id, id);
        QCOMPARE(info.key, key);
        QCOMPARE(info.modifiers, modifiers);
        QCOMPARE(info.keyText, keyText);
        QCOMPARE(info.description, description);
        QCOMPARE(info.disabled, disabled);
    }

    void outsideTheTable_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("one past the last") << 38;
        QTest::newRow("negative") << -1;
    }

    void outsideTheTable()
    {
        QFETCH(int, index);
        ShortcutKeyInfo info;
        // A marker value: if GetAt wrote to info before rejecting the index, 99 would be lost. On
        // failure the caller's record must stay untouched.
        info.id = 99;
        QVERIFY(!Table()->GetAt(index, info));
        QCOMPARE(info.id, 99);
    }
};

VYN_TEST_MAIN(TestShortcutManager)
#include "tst_shortcutmanager.moc"
