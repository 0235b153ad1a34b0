/*
 * Runs ReceiveUI::ParseShareLink over a table of pasted texts and compares its return value,
 * message, share code and access code with the expected ones. Qt Test calls parseLink_data once to
 * fill the table, then parseLink for each row. The environment lives in the SettingManager
 * singleton, so parseLink sets it before parsing and cleanup puts it back to 0.
 */
#include "client/core/SettingManager.h"
#include "client/share/ReceiveCodeDialog.h"
#include "client/share/ReceiveUI.h"
#include "common/ServiceHosts.h"
#include "testing/support/TestMain.h"

namespace {
// Appends rest unchanged, so a row can pass a query, line breaks or even trailing text along with
// the code.
QString Link(const QString &rest)
{
    return QStringLiteral("https://") + ServiceHosts::Host(ServiceHosts::kWeb)
           + QStringLiteral("/s/") + rest;
}

QString TestLink(const QString &rest)
{
    return QStringLiteral("http://www.") + ServiceHosts::TestDomain() + QStringLiteral("/s/")
           + rest;
}
} // namespace

// Reading share links and share details: pure text in, codes and records out.
class TestShareLink : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each data row, also when a QCOMPARE has returned early, so
    // environment 1 can't leak into the next row.
    void cleanup() { SettingManager::GetInstance()->SetEnvironment(0); }

    void parseLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("environment");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shareCode");
        QTest::addColumn<QString>("receiveCode");
        QTest::addColumn<QString>("error");
        const QString notLink = QStringLiteral("这不是一条有效的分享链接！");
        const QString host = ServiceHosts::Host(ServiceHosts::kWeb);
        QTest::newRow("blank") << "  \t " << 0 << false << ""
                               << ""
                               << "分享链接为空！";
        QTest::newRow("no scheme") << host + "/s/ab12CD34ef5" << 0 << true << "ab12CD34ef5"
                                   << ""
                                   << "";
        QTest::newRow("http") << "http://" + host + "/s/ab12CD34ef5" << 0 << true << "ab12CD34ef5"
                              << ""
                              << "";
        // This row and the next two pair host and environment: a link is accepted only when its
        // host belongs to the environment in force.
        QTest::newRow("test host, test environment")
            << TestLink("ab12CD34ef5?password=x1y2") << 1 << true << "ab12CD34ef5"
            << "x1y2"
            << "";
        QTest::newRow("test host, main environment") << TestLink("ab12CD34ef5") << 0 << false << ""
                                                     << "" << notLink;
        QTest::newRow("main host, test environment") << Link("ab12CD34ef5") << 1 << false << ""
                                                     << "" << notLink;
        QTest::newRow("wrong host") << "https://www.other.example/s/ab12CD34ef5" << 0 << false << ""
                                    << "" << notLink;
        // The scheme is matched case-sensitively.
        QTest::newRow("upper-case scheme")
            << "HTTPS://" + host + "/s/ab12CD34ef5" << 0 << false << ""
            << "" << notLink;
        // One character short of the eleven a share code has, so the text is no link at all.
        QTest::newRow("ten characters") << Link("ab12CD34ef") << 0 << false << ""
                                        << "" << notLink;
        // The text after /s/ is longer than eleven characters, so length alone can't refuse it:
        // the query must not be read as the code "?password=a".
        QTest::newRow("no code") << Link("?password=abcd12345") << 0 << false << ""
                                 << "" << notLink;
        // White space goes before the codes are read: "ab12C\nD34 ef5\t" joins up to ab12CD34ef5,
        // and the access code follows its label.
        QTest::newRow("white space and line break inside")
            << "  " + Link("ab12C\nD34 ef5\t访问码：k9m2  ") << 0 << true << "ab12CD34ef5"
            << "k9m2"
            << "";
        QTest::newRow("password up to &")
            << Link("ab12CD34ef5?password=abc123&from=share") << 0 << true << "ab12CD34ef5"
            << "abc123"
            << "";
        // With no & to end the value, only four characters count: abc123 gives abc1, where the row
        // above gives all six.
        QTest::newRow("password without & takes four")
            << Link("ab12CD34ef5?password=abc123") << 0 << true << "ab12CD34ef5"
            << "abc1"
            << "";
        QTest::newRow("full-width colon")
            << Link("ab12CD34ef5 访问码：Zz90") << 0 << true << "ab12CD34ef5"
            << "Zz90"
            << "";
        QTest::newRow("ascii colon") << Link("ab12CD34ef5访问码:Zz91") << 0 << true << "ab12CD34ef5"
                                     << "Zz91"
                                     << "";
        // What the my-shares page copies: a header line, then per share its
        // link with the code, a line break and its name.
        const QString header = QStringLiteral("复制单个分享链接和访问码到Vyn App可以直接打开\n");
        QTest::newRow("copied from my shares")
            << header + Link("ab12CD34ef5?password=k9m2#\n资料") << 0 << true << "ab12CD34ef5"
            << "k9m2"
            << "";
        // An empty password stays empty; taking four characters regardless would pick up the # and
        // the share's name.
        QTest::newRow("copied from my shares, share without a code")
            << header + Link("ab12CD34ef5?password=#\n资料") << 0 << true << "ab12CD34ef5"
            << ""
            << "";
        QTest::newRow("copied from my shares, several: the first")
            << header + Link("ab12CD34ef5?password=k9m2#\n一") + "\n\n"
                   + Link("zz98YX76wv5?password=x1y2#\n二")
            << 0 << true << "ab12CD34ef5"
            << "k9m2"
            << "";
        // The # ends the access code before the & in the name is considered; reading up to the &
        // would drag part of the name in.
        QTest::newRow("copied from my shares, & in the name")
            << header + Link("ab12CD34ef5?password=k9m2#\n甲&乙") << 0 << true << "ab12CD34ef5"
            << "k9m2"
            << "";
        QTest::newRow("copied from my shares, header line alone") << header << 0 << false << ""
                                                                  << "" << notLink;
        QTest::newRow("copied from the share dialog")
            << Link("ab12CD34ef5?password=k9m2#\n资料\n访问码:k9m2") << 0 << true << "ab12CD34ef5"
            << "k9m2"
            << "";
        // A link may follow a header line, but not other words on its own line.
        QTest::newRow("link inside a line of text")
            << "看看这个 " + Link("ab12CD34ef5") << 0 << false << ""
            << "" << notLink;
        QTest::newRow("later line of another host")
            << "说明\nhttps://www.other.example/s/ab12CD34ef5" << 0 << false << ""
            << "" << notLink;
        QTest::newRow("no code before the hash")
            << Link("ab12CD34ef5?password=#\n资料") << 0 << true << "ab12CD34ef5"
            << ""
            << "";
        // Unlike &, a # doesn't let a longer value through: abc123# still gives abc1.
        QTest::newRow("password up to # takes four")
            << Link("ab12CD34ef5?password=abc123#") << 0 << true << "ab12CD34ef5"
            << "abc1"
            << "";
        // The hyphen counts towards the eleven characters, so this passes as a link and fails
        // later, with a message quoting the code.
        QTest::newRow("hyphen in the code")
            << Link("ab12-D34ef5?password=k9m2") << 0 << false << "ab12-D34ef5"
            << "k9m2"
            << "分享码(ab12-D34ef5)含有非法字符，请检查该分享链接！";
        QTest::newRow("hyphen in the access code")
            << Link("ab12CD34ef5?password=k9-2") << 0 << false << "ab12CD34ef5"
            << "k9-2"
            << "访问码(k9-2)含有非法字符，请检查该分享链接！";
    }

    void parseLink()
    {
        QFETCH(QString, text);
        QFETCH(int, environment);
        QFETCH(bool, ok);
        QFETCH(QString, shareCode);
        QFETCH(QString, receiveCode);
        QFETCH(QString, error);
        SettingManager::GetInstance()->SetEnvironment(environment);
        // Preset to a non-empty value so that an output the parser leaves untouched shows up as a
        // mismatch.
        QString share = QStringLiteral("old");
        QString code = QStringLiteral("old");
        QString message;
        QCOMPARE(ReceiveUI::ParseShareLink(text, &share, &code, &message), ok);
        QCOMPARE(message, ok ? QString() : error);
        // Success must give the row's codes, and a refused link must empty both. For illegal
        // characters only the return value and the message are compared.
        if (ok || !error.contains(QStringLiteral("非法字符"))) {
            QCOMPARE(share, ok ? shareCode : QString());
            QCOMPARE(code, ok ? receiveCode : QString());
        }
    }
};

VYN_TEST_MAIN(TestShareLink)
#include "tst_sharelink.moc"
