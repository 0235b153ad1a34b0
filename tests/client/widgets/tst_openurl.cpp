#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/widgets/DesktopLinks.h"
#include "testing/support/TestMain.h"

#include <QDesktopServices>
#include <QUrl>

class TestOpenUrl : public QObject
{
    Q_OBJECT

    QStringList m_browser;
    QStringList m_viewer;

public slots:
    // Stands in for the system browser.
    void OpenInBrowser(const QUrl &url) { m_browser.append(url.toString()); }

private slots:
    void initTestCase()
    {
        // Values set in the shell must not change the domains that the tests expect.
        qunsetenv("VYN_MAIN_DOMAIN");
        qunsetenv("VYN_TEST_DOMAIN");
        // The handler is called by slot name, and it is public because Qt Test runs private slots
        // as tests. ftp gets one too, so an ftp address that was opened after all would be
        // recorded and fail its row.
        for (const char *scheme : {"http", "https", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "OpenInBrowser");
        SetDocViewerStarter([this](QString url, QString extra) {
            // Joins both arguments with a bar, so one string shows the address and the extra text.
            m_viewer.append(url + QLatin1Char('|') + extra);
            return 1;
        });
    }

    // Runs after each data row as well, so the recorded addresses and the login of one row do not
    // reach the next.
    void cleanup()
    {
        m_browser.clear();
        m_viewer.clear();
        SettingManager::GetInstance()->SetEnvironment(0);
        SettingManager::GetInstance()->SetUseHttps(true);
        DataCenter::GetInstance()->SetLoginInfo({}, QString(), 0);
    }

    void openUrl_data()
    {
        QTest::addColumn<int>("environment");
        QTest::addColumn<bool>("https");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("browser");
        QTest::addColumn<QString>("viewer");

        // The bracket opens an IPv6 host that is never closed, so QUrl cannot parse the address.
        QTest::newRow("invalid address") << 0 << true << false << "http://[bad" << false << ""
                                         << "";
        QTest::newRow("local file refused")
            << 0 << true << true << "file:///etc/passwd" << false << ""
            << "";
        QTest::newRow("https switch upgrades http")
            << 0 << true << false << "http://www.vyn.example/a?b=1" << true
            << "https://www.vyn.example/a?b=1"
            << "";
        QTest::newRow("https off keeps http") << 0 << false << false << "http://www.vyn.example/a"
                                              << true << "http://www.vyn.example/a"
                                              << "";
        QTest::newRow("ftp refused")
            << 0 << true << false << "ftp://files.vyn.example/f" << false << ""
            << "";
        QTest::newRow("other scheme refused")
            << 0 << true << true << "vnc://host.example/" << false << ""
            << "";
        // Environment 1 replaces vyn.example with vyntest.example and leaves http as it is,
        // although the https switch is on.
        QTest::newRow("test environment swaps domain, keeps scheme")
            << 1 << true << false << "http://vip.vyn.example/x" << true
            << "http://vip.vyntest.example/x"
            << "";
        QTest::newRow("test environment leaves other hosts")
            << 1 << true << false << "http://other.example/x" << true << "http://other.example/x"
            << "";
        QTest::newRow("signed in: service page goes to the viewer")
            << 0 << true << true << "http://vip.vyn.example/?ct=info" << true << ""
            << "https://vip.vyn.example/?ct=info|extra";
        QTest::newRow("signed in: test-environment page goes to the viewer")
            << 1 << true << true << "http://vip.vyn.example/" << true << ""
            << "http://vip.vyntest.example/|extra";
        QTest::newRow("signed in: other host opens without login")
            << 0 << true << true << "http://other.example/p" << true << "https://other.example/p"
            << "";
        // The host begins with vyn.example but ends in another domain, so it counts as a foreign
        // host and goes to the browser, not the viewer.
        QTest::newRow("signed in: look-alike host opens without login")
            << 0 << true << true << "http://vyn.example.evil.example/" << true
            << "https://vyn.example.evil.example/"
            << "";
        QTest::newRow("signed in: ftp on a service host refused")
            << 0 << true << true << "ftp://files.vyn.example/f" << false << ""
            << "";
    }

    void openUrl()
    {
        QFETCH(int, environment);
        QFETCH(bool, https);
        QFETCH(bool, signedIn);
        QFETCH(QString, url);
        QFETCH(bool, result);
        QFETCH(QString, browser);
        QFETCH(QString, viewer);
        SettingManager::GetInstance()->SetEnvironment(environment);
        SettingManager::GetInstance()->SetUseHttps(https);
        if (signedIn)
            DataCenter::GetInstance()->SetLoginInfo({{"cookie", "UID=1;"}}, "1001", 0);

        QCOMPARE(OpenUrl(url, "extra"), result);
        // An empty column means that nothing was opened. It has to become an empty list, since a
        // list holding one empty string would not be equal to it.
        QCOMPARE(m_browser, browser.isEmpty() ? QStringList() : QStringList{browser});
        QCOMPARE(m_viewer, viewer.isEmpty() ? QStringList() : QStringList{viewer});
    }

    void withoutViewerServicePagesOpenInBrowser()
    {
        // The starter is set once in initTestCase and cleanup does not restore it, so tests that
        // need the viewer have to be declared above this one.
        SetDocViewerStarter({});
        DataCenter::GetInstance()->SetLoginInfo({{"cookie", "UID=1;"}}, "1001", 0);
        QVERIFY(OpenUrl("http://vip.vyn.example/", ""));
        QCOMPARE(m_browser, QStringList{"https://vip.vyn.example/"});
    }
};

VYN_TEST_MAIN(TestOpenUrl)
#include "tst_openurl.moc"
