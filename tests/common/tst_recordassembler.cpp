/*
 * Feeds streams of bytes, cut at awkward places, to a RecordAssembler and checks which whole
 * records come out and in what order. Fixed-size records are tested with and without the user id
 * check, and JSON objects through an assembler of their own kind. The table-driven tests use one
 * assembler per row and join what each Append returns, so the expectation covers the whole stream
 * and not a single call. An unfinished record stays buffered between calls until its rest arrives
 * or Clear is called.
 */
#include "common/CompanionRecords.h"
#include "common/RecordAssembler.h"
#include "testing/support/TestMain.h"

namespace {
using Chunks = QList<QByteArray>;

// A record of the given size whose user id is its first byte.
QByteArray Record(char userId, int size = 8)
{
    QByteArray record(size, 'r');
    record[0] = userId;
    return record;
}

// The bytes cut into pieces of the given size.
Chunks Pieces(const QByteArray &bytes, int size)
{
    // The size must be above zero or the loop would never advance. The last piece may be shorter,
    // as mid stops at the end of the bytes.
    Chunks pieces;
    for (int at = 0; at < bytes.size(); at += size)
        pieces.append(bytes.mid(at, size));
    return pieces;
}
} // namespace

class TestRecordAssembler : public QObject
{
    Q_OBJECT

private slots:
    void records_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<Chunks>("chunks");
        QTest::addColumn<Chunks>("expected");
        QTest::addColumn<int>("leftOver");
        const QByteArray a = Record('a');
        const QByteArray b = Record('b');
        const QByteArray empty = Record('\0');
        QTest::newRow("a record in three chunks")
            << 8 << Chunks{a.left(3), a.mid(3, 2), a.mid(5)} << Chunks{a} << 0;
        QTest::newRow("two in one chunk") << 8 << Chunks{a + b} << Chunks{a, b} << 0;
        QTest::newRow("one and a half, then the rest")
            << 8 << Chunks{a + b.left(4), b.mid(4)} << Chunks{a, b} << 0;
        // Twelve bytes go in: eight leave as record a, and four stay buffered.
        QTest::newRow("one and a half waiting") << 8 << Chunks{a + b.left(4)} << Chunks{a} << 4;
        QTest::newRow("1-byte writes") << 8 << Pieces(a + b, 1) << Chunks{a, b} << 0;
        // The dropped record must still use up its full eight bytes, or a would be read from the
        // wrong offset.
        QTest::newRow("empty user id dropped, the next kept")
            << 8 << Chunks{empty + a} << Chunks{a} << 0;
        QTest::newRow("empty chunks") << 8 << Chunks{{}, a, {}} << Chunks{a} << 0;

        // A list record without a user id, then "EXIT": the exit still gets through.
        PlayerListInfo blank;
        // Gives the record some content, so it is dropped for its missing user id and not for
        // being blank throughout.
        blank.folderId = "1";
        const QByteArray exit = PlayerListInfo::Exit("10001").Encode();
        QTest::newRow("empty-user-id list record, then EXIT")
            << PlayerListInfo::kSize << Pieces(blank.Encode() + exit, 300000) << Chunks{exit} << 0;
    }

    void records()
    {
        QFETCH(int, size);
        QFETCH(Chunks, chunks);
        QFETCH(Chunks, expected);
        QFETCH(int, leftOver);
        RecordAssembler assembler(size, true);
        Chunks taken;
        for (const QByteArray &chunk : chunks)
            taken += assembler.Append(chunk);
        QCOMPARE(taken, expected);
        QCOMPARE(assembler.Buffered(), leftOver);
    }

    void replyRecordsKeepEveryRecord()
    {
        // The main client's side has no user id to check.
        RecordAssembler assembler(8, false);
        const QByteArray zero(8, '\0');
        // The inner parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(assembler.Append(zero + zero), (Chunks{zero, zero}));
    }

    void clearForgetsAPartialRecord()
    {
        // Without Clear, the five bytes left of a would join the first three of b into a false
        // record of eight.
        RecordAssembler assembler(8, true);
        assembler.Append(Record('a').left(5));
        assembler.Clear();
        QCOMPARE(assembler.Append(Record('b')), Chunks{Record('b')});
    }

    void json_data()
    {
        QTest::addColumn<Chunks>("chunks");
        QTest::addColumn<Chunks>("expected");
        // The cookie holds braces inside a string. Cutting after 20 bytes falls just past the
        // quote that opens "cookie", so being inside a string has to be remembered from one chunk
        // to the next.
        const QByteArray settings
            = "{\"user_id\":\"10001\",\"cookie\":\"UID=1; a={b}\",\"pid\":42}";
        const QByteArray exit = "{\"exit\":true}";
        QTest::newRow("whole") << Chunks{settings} << Chunks{settings};
        QTest::newRow("split in two")
            << Chunks{settings.left(20), settings.mid(20)} << Chunks{settings};
        QTest::newRow("two in one write") << Chunks{settings + exit} << Chunks{settings, exit};
        QTest::newRow("1-byte writes") << Pieces(exit + settings, 1) << Chunks{exit, settings};
        // The escaped quotes don't end the string. If they did, the brace between them would close
        // the object early.
        QTest::newRow("braces and quotes inside strings")
            << Chunks{"{\"logout\":\"a \\\"}\\\" b {\"}"}
            << Chunks{"{\"logout\":\"a \\\"}\\\" b {\"}"};
        // Three objects are open at the deepest point, and only the last closing brace completes
        // the record.
        QTest::newRow("nested object and array")
            << Chunks{"{\"a\":{\"b\":[1,{\"c\":2}]}}"} << Chunks{"{\"a\":{\"b\":[1,{\"c\":2}]}}"};
        QTest::newRow("blanks and stray bytes between")
            << Chunks{"\n " + exit + " x\n" + exit} << Chunks{exit, exit};
        QTest::newRow("an unfinished one waits")
            << Chunks{exit + settings.left(10)} << Chunks{exit};
    }

    void json()
    {
        QFETCH(Chunks, chunks);
        QFETCH(Chunks, expected);
        RecordAssembler assembler = RecordAssembler::ForJson();
        Chunks taken;
        for (const QByteArray &chunk : chunks)
            taken += assembler.Append(chunk);
        QCOMPARE(taken, expected);
    }

    void endlessJsonIsDropped()
    {
        RecordAssembler assembler = RecordAssembler::ForJson();
        // The string is never closed, so the object can't complete. Once it is dropped the parsing
        // state must start afresh too, or the exit object would be read as more of that string.
        assembler.Append("{\"a\":\"");
        assembler.Append(QByteArray(2 * 1024 * 1024, 'x'));
        QCOMPARE(assembler.Buffered(), 0);
        QCOMPARE(assembler.Append("{\"exit\":true}"), Chunks{"{\"exit\":true}"});
    }
};

VYN_TEST_MAIN(TestRecordAssembler)
#include "tst_recordassembler.moc"
