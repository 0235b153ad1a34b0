/*
 * Checks the records built from what a web page asks for: a list download, an upload, a playback
 * and a download by address. Page text arrives percent-encoded, as the two helpers make it, and
 * BridgeRecords turns it into a SubAppInfo with a command, text fields and a list of tasks. The
 * tests pin the field each value goes into and the exact text joined there, because the receiver
 * has only the record to go by. DownloadCookieGate is tested last and apart from the records; it
 * decides whether a cookie value that comes again counts as new.
 */
#include "docviewer/BridgeRecords.h"
#include "docviewer/DownloadCookieGate.h"
#include "docviewer/Requester.h"
#include "testing/support/TestMain.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace docviewer;

namespace {
// The page's list as it sends it: JSON, percent-encoded.
QString PageList(int count, const QString &refUrl = QString())
{
    // The index is written into each name and pick code, and odd ones are folders, so a test can
    // tell which entries were kept and in what order.
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(QJsonObject{{"n", QStringLiteral("文件%1.txt").arg(i)},
                                {"pc", QStringLiteral("pc%1").arg(i)},
                                {"is_dir", i % 2}});
    }
    QJsonObject object{{"list", list}};
    if (!refUrl.isEmpty())
        object.insert("ref_url", refUrl);
    // Percent-encoding leaves only ASCII, so the Latin-1 conversion loses nothing even though the
    // names are Chinese.
    return QString::fromLatin1(
        QUrl::toPercentEncoding(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

QString Encoded(const QByteArray &json)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(json));
}
} // namespace

class TestBridgeRecords : public QObject
{
    Q_OBJECT

private slots:
    void downloadList_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("entries");
        QTest::newRow("exactly the capacity")
            << PageList(SUB_APP_TASK_CAPACITY) << SUB_APP_TASK_CAPACITY << SUB_APP_TASK_CAPACITY;
        // taskCount tells how many the page asked for, while tasks stops at the capacity. The two
        // differ only when the list is too long.
        QTest::newRow("one more counts all, holds the capacity")
            << PageList(SUB_APP_TASK_CAPACITY + 1) << SUB_APP_TASK_CAPACITY + 1
            << SUB_APP_TASK_CAPACITY;
        // Text that cannot be parsed still gives a download record, with its command and sender
        // but no tasks.
        QTest::newRow("not JSON") << Encoded("{\"list\":[") << 0 << 0;
        QTest::newRow("no list") << Encoded("{\"files\":[{\"n\":\"a\"}]}") << 0 << 0;
    }
    void downloadList()
    {
        QFETCH(QString, page);
        QFETCH(int, count);
        QFETCH(int, entries);
        const SubAppInfo record = BridgeRecords::Download(page);
        QCOMPARE(record.command, qint32(CMD_DOWNLOAD));
        QCOMPARE(record.senderId, QStringLiteral("1f3d5b7e9a2c4f6b8d0e2a4c6f8b1d3e5a7c9f0b"));
        QVERIFY(record.textA.isEmpty());
        QVERIFY(record.textB.isEmpty());
        QCOMPARE(record.taskCount, count);
        QCOMPARE(record.tasks.size(), entries);
        // The checks below index into the list, which is empty for the two bad pages.
        if (entries > 0) {
            // The last task kept is number entries - 1, so the surplus is dropped from the end of
            // the page's list.
            QCOMPARE(record.tasks.last().text, QStringLiteral("文件%1.txt").arg(entries - 1));
            QCOMPARE(record.tasks.last().pickCode, QStringLiteral("pc%1").arg(entries - 1));
            QCOMPARE(record.tasks.at(1).isFolder, true);
            QCOMPARE(record.tasks.at(0).isFolder, false);
        }
    }

    void downloadItem_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        // In the raw string the \n is a JSON escape, which becomes a line feed only when parsed.
        // Blanks go from the middle of the name as well as from its ends.
        QTest::newRow("blanks and line feeds closed up")
            << QByteArray(R"({"list":[{"n":" 年度 报告\n2024 .pdf","pc":"a1","is_dir":0}]})")
            << "年度报告2024.pdf" << false;
        // A slash in the name together with a ref_url that is not empty overrides is_dir 1. The
        // next row has the same name without ref_url and stays a folder.
        QTest::newRow("a path from a referring page is a file")
            << QByteArray(R"({"list":[{"n":"资料/合同","pc":"a1","is_dir":1}],"ref_url":"r"})")
            << "资料/合同" << false;
        QTest::newRow("a path without a referring page keeps its kind")
            << QByteArray(R"({"list":[{"n":"资料/合同","pc":"a1","is_dir":1}]})") << "资料/合同"
            << true;
        QTest::newRow("is_dir missing is a file")
            << QByteArray(R"({"list":[{"n":"a","pc":"a1"}],"ref_url":""})") << "a" << false;
        // The page may send the flag as a number or as text, and "1" has to count like 1.
        QTest::newRow("is_dir as text")
            << QByteArray(R"({"list":[{"n":"a","pc":"a1","is_dir":"1"}]})") << "a" << true;
    }
    void downloadItem()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(bool, folder);
        const SubAppInfo record = BridgeRecords::Download(Encoded(json));
        QCOMPARE(record.taskCount, 1);
        QCOMPARE(record.tasks.at(0).text, name);
        QCOMPARE(record.tasks.at(0).pickCode, QStringLiteral("a1"));
        QCOMPARE(record.tasks.at(0).isFolder, folder);
    }

    void upload()
    {
        const QString page = Encoded(R"({"cid":"12","name":"我的文档"})");
        const SubAppInfo record = BridgeRecords::Upload(page);
        QCOMPARE(record.command, qint32(CMD_UPLOAD_TO_FOLDER));
        // The page's JSON is only percent-decoded and passed on whole; it is not split into tasks.
        QCOMPARE(record.textB, QStringLiteral(R"({"cid":"12","name":"我的文档"})"));
        QCOMPARE(record.taskCount, 0);
        QVERIFY(record.tasks.isEmpty());
    }

    void play()
    {
        const SubAppInfo record = BridgeRecords::Play(QStringLiteral("abc123"));
        QCOMPARE(record.command, qint32(CMD_PLAY));
        QCOMPARE(record.textB, QStringLiteral("abc123"));
        QCOMPARE(record.taskCount, 0);
    }

    void downloadUrl()
    {
        const QString address
            = QStringLiteral("http://www.vyn.example/document/download?pickcode=p");
        const SubAppInfo record = BridgeRecords::DownloadUrl(
            address, QStringLiteral("报告.pdf"), 123456, QStringLiteral("UID=1;acw=w;"));
        QCOMPARE(record.command, qint32(CMD_DOWNLOAD_URL));
        // The cookies travel behind the address in one field, split by a fixed mark. The same mark
        // parts name and size in the task's text below.
        QCOMPARE(record.textB, address + QStringLiteral("!@@@!UID=1;acw=w;"));
        QCOMPARE(record.taskCount, 1);
        QCOMPARE(record.tasks.at(0).text, QStringLiteral("报告.pdf!@@@!123456"));
        // The id is the MD5 of address, name and size joined by hyphens, taken over UTF-8 and
        // written in upper-case hex. toHex gives lower case, hence the toUpper. The cookies are no
        // part of it, so a new login does not change the id.
        const QByteArray expected = QCryptographicHash::hash(
            (address + QStringLiteral("-报告.pdf-123456")).toUtf8(), QCryptographicHash::Md5);
        QCOMPARE(record.tasks.at(0).pickCode, QString::fromLatin1(expected.toHex().toUpper()));
        QCOMPARE(record.tasks.at(0).isFolder, false);
        // One download, one id; another size is another download.
        QCOMPARE(BridgeRecords::MakeDownloadId(address, QStringLiteral("报告.pdf"), 123456),
                 record.tasks.at(0).pickCode);
        QVERIFY(BridgeRecords::MakeDownloadId(address, QStringLiteral("报告.pdf"), 123457)
                != record.tasks.at(0).pickCode);
    }

    void downloadCookie_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<bool>("taken");
        // The same value is refused for at least 3 seconds after it was taken and accepted again
        // by 5.
        QTest::newRow("same value 2 s later") << "v" << qint64(2) << false;
        QTest::newRow("same value 3 s later") << "v" << qint64(3) << false;
        QTest::newRow("same value 5 s later") << "v" << qint64(5) << true;
        // The wait applies to a repeated value only.
        QTest::newRow("another value at once") << "w" << qint64(0) << true;
        // A negative gap counts as too soon, so setting the clock back does not let the same value
        // through.
        QTest::newRow("clock went back") << "v" << qint64(-10) << false;
        // Empty is refused although it differs from the last value and 10 seconds have passed.
        QTest::newRow("empty value") << "" << qint64(10) << false;
    }
    void downloadCookie()
    {
        QFETCH(QString, second);
        QFETCH(qint64, after);
        QFETCH(bool, taken);
        DownloadCookieGate gate;
        const qint64 start = 1700000000;
        // Each row starts with a fresh gate, and this first value must be taken so that the second
        // has something to be compared with.
        QVERIFY(gate.Take(QStringLiteral("v"), start));
        QCOMPARE(gate.Take(second, start + after), taken);
    }
};

VYN_TEST_MAIN(TestBridgeRecords)
#include "tst_bridgerecords.moc"
