#include "client/widgets/ShortcutManager.h"
#include "testing/support/TestMain.h"

class TestShortcutManager : public QObject
{
    Q_OBJECT

private slots:
    void ids_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("id");
        QTest::newRow("down") << int(Qt::NoModifier) << int(Qt::Key_Down) << 26;
        QTest::newRow("shift down") << int(Qt::ShiftModifier) << int(Qt::Key_Down) << 31;
        QTest::newRow("alt down opens") << int(Qt::AltModifier) << int(Qt::Key_Down) << 22;
        QTest::newRow("return opens") << int(Qt::NoModifier) << int(Qt::Key_Return) << 22;
        QTest::newRow("ctrl a") << int(Qt::ControlModifier) << int(Qt::Key_A) << 17;
        QTest::newRow("modifiers must be equal")
            << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_A) << 0;
        QTest::newRow("keypad enter") << int(Qt::KeypadModifier) << int(Qt::Key_Enter) << 0;
        QTest::newRow("keypad arrow") << int(Qt::KeypadModifier) << int(Qt::Key_Down) << 0;
        QTest::newRow("plain letter") << int(Qt::NoModifier) << int(Qt::Key_A) << 0;
    }

    void ids()
    {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(int, id);
        QCOMPARE(ShortcutManager::GetInstance()->GetShortcutId(modifiers, key), id);
    }
};

VYN_TEST_MAIN(TestShortcutManager)
#include "tst_shortcutmanager.moc"
