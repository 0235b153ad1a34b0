/*
 * Checks the small decisions the document viewer makes from text: reading its arguments, a start
 * record and cookie strings, choosing the cookies for a host, and telling local PDFs, play links
 * and blocked frames apart. Most tests are tables that pass strings in and compare the values that
 * come out. DocHistory and PageCookies are built afresh inside their tests. CLoginData is one
 * shared object, so what a hub test sets on it remains for the tests that run afterwards.
 */
#include "docviewer/CLoginData.h"
#include "docviewer/DocAddress.h"
#include "docviewer/DocHistory.h"
#include "docviewer/DocRecord.h"
#include "docviewer/EngineSetup.h"
#include "docviewer/PageCookies.h"
#include "docviewer/PlayLink.h"
#include "resources/VynResources.h"
#include "testing/support/TestMain.h"

#include <QUrl>

using namespace docviewer;

namespace {
// Writes each cookie as name=value@domain, so that a whole list can be compared at once and a
// failure shows readable text.
QStringList Texts(const QList<QNetworkCookie> &cookies)
{
    QStringList texts;
    for (const QNetworkCookie &cookie : cookies) {
        texts << QString::fromLatin1(cookie.name() + '=' + cookie.value() + '@') + cookie.domain();
    }
    return texts;
}

// A domain with a leading dot covers the hosts below it; without the dot the cookie belongs to
// that one host. cookiesPerHost depends on this difference.
QNetworkCookie Cookie(const char *name, const char *value, const QString &domain)
{
    QNetworkCookie cookie(name, value);
    cookie.setDomain(domain);
    return cookie;
}

// Entries made here differ only in their pick code, so that alone decides whether the history sees
// two of them as the same.
DocEntry Entry(const QString &pickCode)
{
    return {QStringLiteral("1"), pickCode, QStringLiteral("a.txt"), QString()};
}
} // namespace

class TestDocTables : public QObject
{
    Q_OBJECT

private slots:
    // The web engine's own messages stay off the terminal unless the
    // program is started with a log switch.
    void logSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("logging");
        QTest::newRow("no arguments") << QStringList{"VynDocViewer"} << false;
        QTest::newRow("a log level") << QStringList{"VynDocViewer", "--l=5"} << true;
        // The switch being present is not enough; level 0 means no logging.
        QTest::newRow("logging off") << QStringList{"VynDocViewer", "--l=0"} << false;
        QTest::newRow("another switch") << QStringList{"VynDocViewer", "--e=1"} << false;
        // The first argument is the program's name and is skipped, even when it looks like the
        // switch.
        QTest::newRow("the program's own name") << QStringList{"--l=5"} << false;
    }

    void logSwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, logging);
        QCOMPARE(HasLogSwitch(arguments), logging);
    }

    void cookieText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("cookies");
        const QString at = QStringLiteral("@.vyn.example");
        QTest::newRow("login cookies")
            << "UID=1_a;SEID=b;CID=c;" << QStringList{"UID=1_a" + at, "SEID=b" + at, "CID=c" + at};
        // A part is kept only if splitting at '=' gives exactly two pieces. a=b=c gives three and
        // novalue one, and neither stops the good part after them from being read.
        QTest::newRow("empty part, two '=', no '=' beside one good part")
            << ";;a=b=c;novalue;good=1;" << QStringList{"good=1" + at};
        // Empty pieces do not count, so =x and y= have one piece each and are dropped.
        QTest::newRow("a missing name or value leaves one piece")
            << "=x;y=;z=2" << QStringList{"z=2" + at};
        // The blanks stay in both the name and the value.
        QTest::newRow("nothing is trimmed") << " a = b " << QStringList{" a = b " + at};
    }
    void cookieText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, cookies);
        QCOMPARE(Texts(PageCookies::Parse(text, PageCookies::LoginDomain())), cookies);
    }

    void record_data()
    {
        QTest::addColumn<QString>("cookieField");
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<QString>("pickCode");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("cookie");
        QTest::addColumn<QString>("pageData");
        const QString report = QStringLiteral("http://www.vyn.example/?ct=public_report");
        // The field is cut at the separator: cookies first, page data second, and whatever follows
        // a second separator is ignored. The backslashes before the quotes are passed on as they
        // came. With an address and no pick code the request is to load that address.
        QTest::newRow("page data after the separator")
            << "UID=1;%$#@!%$#@![{\\\"n\\\":\\\"a\\\"}]%$#@!%$#@!rest"
            << ""
            << "" << report << "" << int(DocRequest::LoadAddress) << "UID=1;"
            << R"([{\"n\":\"a\"}])";
        QTest::newRow("entry with a pick code") << "UID=1;"
                                                << "7"
                                                << "pc7"
                                                << ""
                                                << "" << int(DocRequest::OpenEntry) << "UID=1;"
                                                << "";
        QTest::newRow("EXIT") << "UID=1;"
                              << "EXIT"
                              << ""
                              << ""
                              << "" << int(DocRequest::Exit) << "UID=1;"
                              << "";
        // Only the whole word ends the program. EXIT2 is an ordinary file id, so the pick code
        // opens the entry.
        QTest::newRow("EXIT is exact") << "UID=1;"
                                       << "EXIT2"
                                       << "pc"
                                       << ""
                                       << "" << int(DocRequest::OpenEntry) << "UID=1;"
                                       << "";
        // This word ends the program only while the page shown carries the same pick code, here
        // pc9. In the next row pc8 is shown, so pc9 is opened instead.
        QTest::newRow("EXITAPPEAL for the shown page")
            << ""
            << "EXITAPPEAL"
            << "pc9"
            << ""
            << "http://www.vyn.example/?pickcode=pc9" << int(DocRequest::Exit) << ""
            << "";
        QTest::newRow("EXITAPPEAL for another page opens it")
            << ""
            << "EXITAPPEAL"
            << "pc9"
            << ""
            << "http://www.vyn.example/?pickcode=pc8" << int(DocRequest::OpenEntry) << ""
            << "";
        // A file id alone gives nothing to open.
        QTest::newRow("neither pick code nor address") << "UID=1;"
                                                       << "7"
                                                       << ""
                                                       << ""
                                                       << "" << int(DocRequest::Nothing) << "UID=1;"
                                                       << "";
    }
    void record()
    {
        QFETCH(QString, cookieField);
        QFETCH(QString, fileId);
        QFETCH(QString, pickCode);
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QFETCH(int, action);
        QFETCH(QString, cookie);
        QFETCH(QString, pageData);
        const DocEntry entry{fileId, pickCode, QStringLiteral("名.txt"), url};
        const DocRequest request = DocRecord::Read(cookieField, entry, shown);
        // The table holds the action as an int, which needs no metatype of its own.
        QCOMPARE(int(request.action), action);
        QCOMPARE(request.cookieText, cookie);
        QCOMPARE(request.pageData, pageData);
        // The entry comes back unchanged whatever the action, also for an exit.
        QCOMPARE(request.entry, entry);
    }

    void cookiesPerHost_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("text");
        // The download cookie is stored for this very host and still left out of the text.
        QTest::newRow("domain cookies and the host's own, by name")
            << "http://www.vyn.example/file.bin"
            << "UID=1;acw=w;";
        // The acw cookie belongs to www alone, so only the domain cookie is sent here.
        QTest::newRow("another host of the service") << "http://webapi.vyn.example/x"
                                                     << "UID=1;";
        QTest::newRow("the test domain's own cookie") << "http://www.vyntest.example/"
                                                      << "t=3;";
        // The store does hold a cookie for exactly this host, so the empty text shows that the
        // host itself is turned away.
        QTest::newRow("a foreign host gets none") << "http://files.other.example/x"
                                                  << "";
        // The service's name stands at the front of this host but not at its end, so a mere search
        // for the name would wrongly match.
        QTest::newRow("a foreign host under a service name gets none")
            << "http://vyn.example.other.example/"
            << "";
    }
    void cookiesPerHost()
    {
        QFETCH(QString, address);
        QFETCH(QString, text);
        PageCookies cookies;
        cookies.Add(Cookie("UID", "1", QStringLiteral(".vyn.example")));
        cookies.Add(Cookie("acw", "w", QStringLiteral("www.vyn.example")));
        cookies.Add(Cookie("t", "3", QStringLiteral("www.vyntest.example")));
        cookies.Add(Cookie("foreign", "f", QStringLiteral("files.other.example")));
        cookies.Add(Cookie("download", "%7B%7D", QStringLiteral("www.vyn.example")));
        cookies.Add(Cookie("gone", "g", QStringLiteral(".vyn.example")));
        // The cookie to remove is given with an empty value: name and domain are enough to find
        // it.
        cookies.Remove(Cookie("gone", "", QStringLiteral(".vyn.example")));
        QCOMPARE(cookies.TextFor(QUrl(address)), text);
    }

    void history()
    {
        DocHistory history;
        // An empty history has no current entry, hence -1.
        QCOMPARE(history.Position(), -1);
        QCOMPARE(history.DragMargin(), 180);
        QVERIFY(history.Add(Entry(QStringLiteral("a"))));
        // The same entry twice in a row is refused and leaves the list as it was.
        QVERIFY(!history.Add(Entry(QStringLiteral("a"))));
        QCOMPARE(history.Entries().size(), 1);
        QCOMPARE(history.DragMargin(), 180);
        QVERIFY(history.Add(Entry(QStringLiteral("b"))));
        // The margin grows from 180 to 220 once there are two entries.
        QCOMPARE(history.DragMargin(), 220);
        // An entry may come back after another one; only the repeat right behind itself is
        // refused. The list is now a, b, a.
        QVERIFY(history.Add(Entry(QStringLiteral("a"))));
        QCOMPARE(history.Entries().size(), 3);
        for (int i = 0; i < DocHistory::kLimit; ++i)
            history.Add(Entry(QString::number(i)));
        QCOMPARE(history.Entries().size(), DocHistory::kLimit);
        // After three old entries and kLimit new ones, the oldest three have been dropped from the
        // front, so the first is "0" and the position is the last index.
        QCOMPARE(history.Entries().first().pickCode, QStringLiteral("0"));
        QCOMPARE(history.Position(), DocHistory::kLimit - 1);
    }

    void localAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("path");
        QTest::newRow("path") << "/tmp/d/report.pdf" << true << "/tmp/d/report.pdf";
        // A file address is turned into a path with its percent codes decoded, so %20 becomes a
        // blank.
        QTest::newRow("file address") << "file:///tmp/d/a%20b.pdf" << true << "/tmp/d/a b.pdf";
        // The .pdf ending is not enough; the address must also be a local one.
        QTest::newRow("web address with .pdf")
            << "http://www.vyn.example/document/pdf/pc1.pdf" << false << "";
        QTest::newRow("web page") << "http://www.vyn.example/?a=1" << false << "";
        // The ending is compared with its case, so .PDF is not taken as a PDF.
        QTest::newRow("upper-case extension is no PDF") << "/tmp/d/report.PDF" << false << "";
    }
    void localAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, local);
        QFETCH(QString, path);
        QCOMPARE(DocAddress::IsLocalPdf(address), local);
        // LocalPath is asked only for addresses that IsLocalPdf accepts; the empty paths in the
        // other rows are never compared.
        if (local)
            QCOMPARE(DocAddress::LocalPath(address), path);
    }

    void playLink_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("play");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("pickCode");
        QTest::newRow("second domain")
            << "http://vynplay.example/?pickcode=abc" << true << true << "abc";
        // The pick code ends at the next '&', so the parameters behind it are not swallowed.
        QTest::newRow("further parameters after the pick code")
            << "http://vynplay.example/?ct=play&pickcode=abc&from=doc&x=1" << true << true << "abc";
        QTest::newRow("main domain play page")
            << "http://vyn.example/?ct=play&pickcode=p2" << true << true << "p2";
        // Being a play link and being blocked are separate answers: this page plays a video but
        // may still load as a frame.
        QTest::newRow("video site is a play link but loads")
            << "http://v.vyn.example/s?pickcode=p3" << true << false << "p3";
        // The second domain is blocked whatever the page, but without a pick code there is nothing
        // to play.
        QTest::newRow("second domain without pick code is blocked only")
            << "http://vynplay.example/home" << false << true << "";
        // PickCode reads the parameter from any of these hosts, so a pick code found does not by
        // itself make a play link.
        QTest::newRow("ordinary page")
            << "http://www.vyn.example/?pickcode=p4" << false << false << "p4";
        // The upper-case parameter is not seen, which leaves the same answers as an address
        // without a pick code.
        QTest::newRow("case matters")
            << "http://vynplay.example/?PICKCODE=abc" << false << true << "";
    }
    void playLink()
    {
        QFETCH(QString, address);
        QFETCH(bool, play);
        QFETCH(bool, blocked);
        QFETCH(QString, pickCode);
        QCOMPARE(PlayLink::IsPlayLink(address), play);
        QCOMPARE(PlayLink::IsBlockedFrame(address), blocked);
        QCOMPARE(PlayLink::PickCode(address), pickCode);
    }

    void hubSwitchesAndAgents()
    {
        CLoginData *hub = CLoginData::GetInstance();
        // In binary 6 is 110 and 1 is 001, so the two values share no bit. The second call must
        // replace the first, or https would still be on.
        hub->SetSwitches(6);
        QVERIFY(hub->IsHttpsOn());
        QVERIFY(!hub->IsTestEnvironment());
        hub->SetSwitches(1);
        QVERIFY(!hub->IsHttpsOn());
        QVERIFY(hub->IsTestEnvironment());
        hub->SetUserAgent(QStringLiteral("36.1.0"));
        // Only the start and the end are compared; the system version between them depends on the
        // machine.
        QVERIFY(hub->GetUserAgent().startsWith(QStringLiteral("Mozilla/5.0; Windows NT/")));
        QVERIFY(hub->GetUserAgent().endsWith(QStringLiteral("; VynDesktop/36.1.0")));
        // The page's agent ends in its own fixed version, not in the 36.1.0 set just before.
        QVERIFY(GetPageUserAgent().endsWith(QStringLiteral("; AppleWebKit VynDesktop/2.0.10.2")));
    }

    void hubImages_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("side");
        // The picture is 22 pixels wide at x1. The ratio goes to the nearest whole scale with
        // halves going up: 1.25 gives 22, 1.5 gives 44 and 2.5 gives 66.
        QTest::newRow("1.25 takes x1") << 1.25 << 22;
        QTest::newRow("1.5 takes x2") << 1.5 << 44;
        QTest::newRow("2.5 takes x3") << 2.5 << 66;
    }
    void hubImages()
    {
        QFETCH(double, ratio);
        QFETCH(int, side);
        InitVynResources();
        CLoginData *hub = CLoginData::GetInstance();
        hub->LoadImages();
        // Set after the images are loaded and still effective, so the scale is not fixed by
        // LoadImages.
        hub->SetPixelRatioForTest(ratio);
        QCOMPARE(hub->GetImage(QStringLiteral("ZuiXiaoHua_Normal")).width(), side);
        // Two different unknown names must give one and the same picture; equal cache keys show
        // that.
        QCOMPARE(hub->GetImage(QStringLiteral("no such picture")).cacheKey(),
                 hub->GetImage(QStringLiteral("unknown")).cacheKey());
    }
};

VYN_TEST_MAIN(TestDocTables)
#include "tst_doctables.moc"
