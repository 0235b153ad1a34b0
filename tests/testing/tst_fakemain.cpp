/*
 * Runs the FakeMain side of the companion connection against a viewer in this process, and once as
 * a separate program. FakeMain sends encoded records, cut into writes of chosen sizes; EchoViewer
 * puts them together again, keeps them and answers each list with CMD_READ_COMPLETED. That answer
 * is what brings the next part of a long list, so a test can follow the exchange from both ends:
 * the replies in FakeMain and the records in the viewer. The listening side is set up before
 * FakeMain connects, and the tests wait in QTRY macros because both ends need a running event
 * loop.
 */
#include "common/Communication.h"
#include "common/CompanionRecords.h"
#include "common/RecordAssembler.h"
#include "testing/fakemain/FakeMain.h"
#include "testing/support/TestMain.h"

#include <QJsonDocument>
#include <QPointer>
#include <QProcess>

namespace {
// A viewer that answers every list record with read-completed for its folder,
// and goes away on "EXIT", as the players do.
class EchoViewer : public QObject
{
    Q_OBJECT
public:
    EchoViewer(CompanionProgram program, int recordSize)
        : m_server(new Communication(this, CompanionInfoOf(program).appId))
        , m_assembler(recordSize, true)
    {
        // A failed check marks the running test as failed but leaves only this constructor, not
        // the test that builds the viewer.
        QVERIFY(m_server->Listen());
    }

    // Every complete record in order of arrival, the exit record included.
    QList<QByteArray> records;
    // Counts the chunks that arrived, not the records in them.
    int reads = 0;
    // Answers carry this folder instead of the record's when it is set.
    QString answerFolder;

public slots:
    // One chunk may complete no record, one or several, so the answers go out from the loop and
    // not once per read.
    void onReadyRead(QByteArray chunk)
    {
        ++reads;
        for (const QByteArray &record : m_assembler.Append(chunk))
            Take(record);
    }

private:
    // The record is kept before it is decoded, so the tests also see records that are no player
    // lists, such as those for the document viewer.
    void Take(const QByteArray &record)
    {
        records.append(record);
        PlayerListInfo list;
        if (!PlayerListInfo::Decode(record, &list))
            return;
        if (list.IsExit()) {
            // Ending the server closes the connection, as the player's end does.
            m_server->deleteLater();
            return;
        }
        SubAppInfo reply;
        reply.command = CMD_READ_COMPLETED;
        reply.textA = answerFolder.isEmpty() ? list.folderId : answerFolder;
        m_server->Write(reply.Encode());
    }

    // Turns null by itself once the deferred deletion after an exit record has run.
    QPointer<Communication> m_server;
    RecordAssembler m_assembler;
};

// The ids run f0, f1, f2 and so on, which lets a test check the order of the entries across
// several records.
QList<PlayerFileInfo> Videos(int count)
{
    QList<PlayerFileInfo> entries;
    for (int i = 0; i < count; ++i)
        entries.append(
            {QStringLiteral("视频%1.mp4").arg(i), QStringLiteral("f%1").arg(i), {}, {}, {}});
    return entries;
}

PlayerListInfo Header()
{
    PlayerListInfo header;
    header.userId = "10001";
    header.folderId = "777";
    header.fileId = "f0";
    header.firstChunk = 1;
    return header;
}

// Leaves out the exit record and whatever does not decode, so the result can be compared with the
// expected list records alone.
QList<PlayerListInfo> Lists(const QList<QByteArray> &records)
{
    QList<PlayerListInfo> lists;
    for (const QByteArray &record : records) {
        PlayerListInfo list;
        if (PlayerListInfo::Decode(record, &list) && !list.IsExit())
            lists.append(list);
    }
    return lists;
}
} // namespace

class TestFakeMain : public QObject
{
    Q_OBJECT

private slots:
    void listIsServedChunkByChunk_data()
    {
        // "chunking" holds the write sizes in bytes, "counts" the entries expected in each record.
        // A record takes up to 1000 entries, so 2500 videos make 1000, 1000 and 500.
        QTest::addColumn<int>("videos");
        QTest::addColumn<QList<int>>("chunking");
        QTest::addColumn<QList<int>>("counts");
        QTest::newRow("2,500 in writes of 1,000 bytes")
            << 2500 << QList<int>{1000} << QList<int>{1000, 1000, 500};
        QTest::newRow("exactly 1,000 at once") << 1000 << QList<int>{} << QList<int>{1000};
        // Even without entries one record goes out and is answered, hence a single count of 0 and
        // not an empty list.
        QTest::newRow("an empty list") << 0 << QList<int>{} << QList<int>{0};
        QTest::newRow("uneven writes") << 1001 << QList<int>{7, 300000, 13} << QList<int>{1000, 1};
    }

    void listIsServedChunkByChunk()
    {
        QFETCH(int, videos);
        QFETCH(QList<int>, chunking);
        QFETCH(QList<int>, counts);
        EchoViewer viewer(CompanionProgram::Player, PlayerListInfo::kSize);
        FakeMain fake(CompanionProgram::Player);
        fake.SetChunking(chunking);
        fake.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(fake.IsConnected(), 30000);
        fake.SendPlayerList(Header(), Videos(videos));
        // The viewer answers once per list record, so the number of replies is also the number of
        // records it has handled.
        QTRY_COMPARE_WITH_TIMEOUT(fake.Replies().size(), counts.size(), 60000);
        QVERIFY(fake.ListFinished());

        const QList<PlayerListInfo> lists = Lists(viewer.records);
        QCOMPARE(lists.size(), counts.size());
        // Runs on from one record to the next, so an entry that is lost, doubled or out of place
        // at a border shows up as a wrong id.
        int next = 0;
        for (int i = 0; i < lists.size(); ++i) {
            QCOMPARE(lists[i].entries.size(), counts[i]);
            // Header() sets firstChunk to 1, but only the first record may keep it. The cast gives
            // both sides of QCOMPARE the same type.
            QCOMPARE(lists[i].firstChunk, quint8(i == 0 ? 1 : 0));
            QCOMPARE(lists[i].folderId, QStringLiteral("777"));
            for (const PlayerFileInfo &entry : lists[i].entries)
                QCOMPARE(entry.fileId, QStringLiteral("f%1").arg(next++));
        }
        QCOMPARE(fake.Replies().last().command, qint32(CMD_READ_COMPLETED));
    }

    void anotherFolderGetsNoNextChunk()
    {
        EchoViewer viewer(CompanionProgram::Music, PlayerListInfo::kSize);
        viewer.answerFolder = "other";
        FakeMain fake(CompanionProgram::Music);
        fake.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(fake.IsConnected(), 30000);
        // 1500 videos need two records, 1000 and 500, so a second one would follow if the answer
        // were accepted.
        fake.SendPlayerList(Header(), Videos(1500));
        QTRY_COMPARE_WITH_TIMEOUT(fake.Replies().size(), 1, 30000);
        // A round trip after it: nothing more was sent for the stale answer.
        fake.SendExit("10001");
        // The first list record and the exit record make two. Another list record sent before the
        // exit would have arrived ahead of it on the same connection.
        QTRY_COMPARE_WITH_TIMEOUT(viewer.records.size(), 2, 30000);
        QCOMPARE(fake.ListRecordsSent(), 1);
        QVERIFY(!fake.ListFinished());
    }

    void oneByteWrites()
    {
        EchoViewer viewer(CompanionProgram::DocViewer, DocViewerInfo::kSize);
        FakeMain fake(CompanionProgram::DocViewer);
        fake.SetChunking({1});
        fake.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(fake.IsConnected(), 30000);
        DocViewerInfo record;
        record.userId = "10001";
        record.fileName = QStringLiteral("报告.pdf");
        record.url = "/tmp/报告.pdf";
        // The exit follows without a wait, so the viewer has to find the border between the two
        // records in one stream of single bytes.
        fake.SendDocument(record);
        fake.SendExit("10001");
        QTRY_COMPARE_WITH_TIMEOUT(viewer.records.size(), 2, 30000);
        QCOMPARE(viewer.records[0], record.Encode());
        QCOMPARE(viewer.records[1], DocViewerInfo::Exit("10001").Encode());
    }

    void jsonBothWays()
    {
        Communication support(nullptr, CompanionInfoOf(CompanionProgram::Support).appId);
        QVERIFY(support.Listen());
        QByteArray received;
        // JSON documents have no fixed record size, so the chunks are simply joined and compared
        // as one text.
        connect(&support, &Communication::readyRead, this, [&](QByteArray chunk) {
            received += chunk;
        });
        FakeMain fake(CompanionProgram::Support);
        fake.Connect();
        // Both ends are checked because the client may see the connection before the server has
        // taken it, and support.Write() below needs the client.
        QTRY_VERIFY_WITH_TIMEOUT(fake.IsConnected() && support.HasClient(), 30000);
        fake.SendJson({{"user_id", "10001"}, {"pid", 42}});
        fake.SendExit("10001");
        // QJsonObject keeps its keys sorted, so "pid" comes before "user_id" although it was given
        // second. The documents follow each other without a separator.
        QTRY_COMPARE_WITH_TIMEOUT(
            received, QByteArray("{\"pid\":42,\"user_id\":\"10001\"}{\"exit\":true}"), 30000);
        // Two reports in one write come back as two documents.
        support.Write("{\"user_face\":\"a.png\"}{\"logout\":\"踢下线\"}");
        QTRY_COMPARE_WITH_TIMEOUT(fake.Documents().size(), 2, 30000);
        QCOMPARE(fake.Documents()[1].value("logout").toString(), QStringLiteral("踢下线"));
    }

    void programServesAListAndExits()
    {
        EchoViewer viewer(CompanionProgram::Player, PlayerListInfo::kSize);
        QProcess program;
        program.start(QStringLiteral(VYN_FAKEMAIN_PROGRAM),
                      {"--program",
                       "player",
                       "--folder",
                       "F9",
                       "--play",
                       "f1",
                       "--entries",
                       "2500",
                       "--chunk",
                       "4096",
                       "--exit"});
        // The viewer answers from this process's event loop, which QTRY keeps running. A blocking
        // waitForFinished() would stop the answers the program waits for.
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 60000);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QStringList lines
            = QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // One line per reply: 2500 entries take three records, each answered for folder F9. The
        // blank at the end belongs to the expected line.
        QCOMPARE(lines, QVector<QString>(3, QStringLiteral("reply 4 0 F9 ")).toList());
        const QList<PlayerListInfo> lists = Lists(viewer.records);
        QCOMPARE(lists.size(), 3);
        QCOMPARE(lists[0].fileId, QStringLiteral("f1"));
        // The ids count from 0, so the last of 2500 entries is f2499.
        QCOMPARE(lists[2].entries.last().fileId, QStringLiteral("f2499"));
        PlayerListInfo last;
        QVERIFY(PlayerListInfo::Decode(viewer.records.last(), &last));
        QVERIFY(last.IsExit());
        // Records far larger than a write arrive in many reads.
        QVERIFY(viewer.reads > viewer.records.size());
    }
};

VYN_TEST_MAIN(TestFakeMain)
#include "tst_fakemain.moc"
