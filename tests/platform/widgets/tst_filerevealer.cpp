#include "platform/widgets/FileRevealer.h"
#include "testing/support/TestMain.h"

#include <QDesktopServices>
#include <QUrl>

// Without a file manager on the session bus, the containing folder opens.
class TestFileRevealer : public QObject
{
    Q_OBJECT

    QList<QUrl> m_opened;

public slots:
    void Open(const QUrl &url) { m_opened.append(url); }

private slots:
    void initTestCase()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vyn-test-bus");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open");
    }

    void opensContainingFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("file") << "/srv/data/report 1.txt"
                              << "/srv/data";
        QTest::newRow("folder with trailing slash") << "/srv/data/photos/"
                                                    << "/srv/data";
    }

    void opensContainingFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        m_opened.clear();
        FileRevealer::Reveal(path);
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    }
};

VYN_TEST_MAIN(TestFileRevealer)
#include "tst_filerevealer.moc"
