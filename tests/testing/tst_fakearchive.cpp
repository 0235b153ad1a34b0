/*
 * Packs a small set of entries with FakeArchive::Write() and reads the bytes back with
 * FakeArchive::Read(), so that writer and reader check each other. The round trip compares path
 * maps, which makes the order of the entries irrelevant. Further tests pin down which ReadResult
 * comes back for a missing or wrong password and for bytes that are no archive.
 */
#include "testing/fakeservice/FakeArchive.h"

#include <QtTest>

using FakeArchive::Entry;
using FakeArchive::Format;
using FakeArchive::ReadResult;

Q_DECLARE_METATYPE(FakeArchive::Format)

namespace {
QList<Entry> Sample()
{
    // The second entry has 70000 bytes, more than a 16-bit length can hold, and its name carries
    // an '&' besides the Chinese folder names.
    return {{QStringLiteral("资料/说明.txt"), false, "说明的内容"},
            {QStringLiteral("资料/深/a&b.bin"), false, QByteArray(70000, '\x5a')},
            {QStringLiteral("根.txt"), false, "root"}};
}

// path -> content, folders as "<folder>".
QMap<QString, QByteArray> ByPath(const QList<Entry> &entries)
{
    QMap<QString, QByteArray> map;
    // The marker takes the place of a folder's content, so a folder that is read back as an empty
    // file fails the comparison.
    for (const Entry &entry : entries)
        map.insert(entry.path, entry.folder ? QByteArray("<folder>") : entry.content);
    return map;
}
} // namespace

class TestFakeArchive : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("password");
        QTest::newRow("zip") << Format::Zip << QString();
        QTest::newRow("password zip") << Format::Zip << QStringLiteral("s3cret");
        QTest::newRow("7z") << Format::SevenZip << QString();
        QTest::newRow("tar") << Format::Tar << QString();
    }

    void roundTrip()
    {
        QFETCH(Format, format);
        QFETCH(QString, password);
        const QByteArray bytes = FakeArchive::Write(Sample(), format, password);
        QVERIFY(!bytes.isEmpty());
        QList<Entry> entries;
        QCOMPARE(FakeArchive::Read(bytes, password, &entries), ReadResult::Ok);
        QMap<QString, QByteArray> expected = ByPath(Sample());
        // Folders only implied by the paths are listed once each.
        expected.insert(QStringLiteral("资料"), "<folder>");
        expected.insert(QStringLiteral("资料/深"), "<folder>");
        QCOMPARE(ByPath(entries), expected);
    }

    void passwordNeeded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("none") << QString();
        QTest::newRow("wrong") << QStringLiteral("guess");
    }

    void passwordNeeded()
    {
        QFETCH(QString, typed);
        // No password and a wrong one have to give the same result, so both rows read the same
        // kind of archive.
        const QByteArray bytes
            = FakeArchive::Write(Sample(), Format::Zip, QStringLiteral("s3cret"));
        QList<Entry> entries;
        QCOMPARE(FakeArchive::Read(bytes, typed, &entries), ReadResult::NeedsPassword);
    }

    void notAnArchive()
    {
        QList<Entry> entries;
        // The data starts like a RAR signature. The blank after \x07 also ends the hex escape
        // there.
        QCOMPARE(FakeArchive::Read("Rar!\x1a\x07 not really", QString(), &entries),
                 ReadResult::Unsupported);
        QCOMPARE(FakeArchive::Read(QByteArray(), QString(), &entries), ReadResult::Unsupported);
    }
};

QTEST_GUILESS_MAIN(TestFakeArchive)
#include "tst_fakearchive.moc"
