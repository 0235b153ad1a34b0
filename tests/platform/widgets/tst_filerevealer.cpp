/*
 * Checks what FileRevealer::Reveal falls back on, with this object in the place of the desktop.
 * initTestCase points the session bus at a socket that does not exist and registers Open for file
 * URLs, so m_opened collects what would otherwise start a program. Both tests clear that shared
 * list before they call Reveal.
 */
#include "platform/widgets/FileRevealer.h"
#include "testing/support/TestMain.h"

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QUrl>

// Without a file manager on the session bus, the containing folder opens;
// the caller learns whether anything could open it.
class TestFileRevealer : public QObject
{
    Q_OBJECT

    QList<QUrl> m_opened;

public slots:
    // QDesktopServices calls this by its name through the meta-object, so it has to stay a slot
    // and match the string given to setUrlHandler.
    void Open(const QUrl &url) { m_opened.append(url); }

private slots:
    void initTestCase()
    {
        // Set before the first Reveal, because a session bus connection once made would not look
        // at the variable again.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vyn-test-bus");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open");
    }

    void opensContainingFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("file") << "/srv/data/report 1.txt"
                              << "/srv/data";
        // With the slash at its end, the folder itself must still count as the item to reveal, so
        // its parent opens and not photos.
        QTest::newRow("folder with trailing slash") << "/srv/data/photos/"
                                                    << "/srv/data";
    }

    void opensContainingFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        m_opened.clear();
        QVERIFY(FileRevealer::Reveal(path));
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    // A desktop with neither a file manager nor a program that opens folders.
    void nothingToOpenWithIsReported()
    {
        QTemporaryDir emptyPath;
        QVERIFY(emptyPath.isValid());
        const QByteArray path = qgetenv("PATH");
        // An empty folder as the whole search path leaves no opener program to be found.
        qputenv("PATH", emptyPath.path().toLocal8Bit());
        for (const char *name : {"BROWSER",
                                 "DEFAULT_BROWSER",
                                 "XDG_CURRENT_DESKTOP",
                                 "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID",
                                 "DESKTOP_SESSION"})
            qunsetenv(name);
        // While the handler is registered, any file URL would count as opened.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        m_opened.clear();
        // The result is checked only after PATH and the handler are back, since a failing QVERIFY
        // returns at once and would skip restoring them.
        const bool revealed = FileRevealer::Reveal(QStringLiteral("/srv/data/setup.exe"));
        qputenv("PATH", path);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open");
        QVERIFY(!revealed);
        QVERIFY(m_opened.isEmpty());
    }
};

VYN_TEST_MAIN(TestFileRevealer)
#include "tst_filerevealer.moc"
