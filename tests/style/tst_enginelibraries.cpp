#include "NeededLibraries.h"
#include "testing/support/TestMain.h"

// The transfer engine paints nothing: its headless runner needs no Qt Gui or
// Widgets library. The check itself must see a planted link.
class TestEngineLibraries : public QObject
{
    Q_OBJECT

private slots:
    void guiLibraries_data()
    {
        QTest::addColumn<QString>("elf");
        QTest::addColumn<QStringList>("gui");
        QTest::newRow("transfer runner") << VYN_TRANSFERRUNNER << QStringList();
        QTest::newRow("planted Gui link")
            << VYN_PLANTED_GUI << QStringList{QStringLiteral("libQt5Gui.so.5")};
        QTest::newRow("planted Widgets link")
            << VYN_PLANTED_WIDGETS
            << QStringList{QStringLiteral("libQt5Widgets.so.5"), QStringLiteral("libQt5Gui.so.5")};
    }

    void guiLibraries()
    {
        QFETCH(QString, elf);
        QFETCH(QStringList, gui);
        QString error;
        const QStringList needed = NeededLibraries::Read(elf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The list was read at all: every one of these links Qt Core.
        QVERIFY2(needed.contains(QStringLiteral("libQt5Core.so.5")), qPrintable(needed.join(' ')));
        QStringList found = NeededLibraries::GuiLibraries(needed);
        found.sort();
        gui.sort();
        QCOMPARE(found, gui);
    }

    void unreadableFileIsAnError()
    {
        QString error;
        QVERIFY(
            NeededLibraries::Read(QStringLiteral("/nonexistent/vyn-program"), &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

VYN_TEST_MAIN(TestEngineLibraries)
#include "tst_enginelibraries.moc"
