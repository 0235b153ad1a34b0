// The list records for the players and the photo viewer, chunk by chunk, and
// the document viewer's record, read back with the companions' own codec.
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/shell/CompanionLists.h"
#include "testing/support/TestMain.h"

#include <QtTest>

namespace {
// Checks that the byte records built by CompanionLists decode back to the right content. Each test
// fills a CDirNode with synthetic children, asks for a chunk or a document record, decodes the
// bytes and compares the fields. The caller's index links successive chunks: it goes in as the
// place to start, comes back as the place to go on from, and is -1 once the list is finished.
// Numbered ids, names and sizes let a result be traced to the child it came from.
enum Kind { Folder, Video, Audio, Picture, Other };

// Every text field gets its own prefix before n, so a value copied from the wrong field shows up
// in a comparison. For n = 4 the file has id f4, real id real4, pick code pc4, parent p4 and size
// 1004.
void AddChild(CDirNode *folder, Kind kind, int n)
{
    // A folder gets neither a size nor a media flag, so it can only serve as an entry that the
    // lists have to pass over.
    if (kind == Folder) {
        CDirNode child;
        child.SetType(0);
        child.SetId(QStringLiteral("d%1").arg(n));
        child.SetName(QStringLiteral("folder %1").arg(n));
        folder->AddChild(&child);
        return;
    }
    CFileNode child;
    child.SetType(1);
    child.SetId(QStringLiteral("f%1").arg(n));
    child.SetRealFileId(QStringLiteral("real%1").arg(n));
    child.SetName(QStringLiteral("file %1").arg(n));
    child.SetPickCode(QStringLiteral("pc%1").arg(n));
    child.SetParentId(QStringLiteral("p%1").arg(n));
    child.SetSize(1000 + n);
    // At most one of the three flags is set; for Other all three stay false.
    child.SetVideo(kind == Video);
    child.SetAudio(kind == Audio);
    child.SetPicture(kind == Picture);
    folder->AddChild(&child);
}

// Sets the id alone, for tests that don't compare the other fields of the first picture.
PhotoFileInfo FirstPicture(const QString &id)
{
    PhotoFileInfo first;
    first.id = id;
    return first;
}

// The values differ from one another so that the tests can recognise them in the decoded records:
// flags 6, VIP level 3, version 1.2.3.
CompanionLogin Login()
{
    CompanionLogin login;
    login.userId = QStringLiteral("10001");
    login.cookie = QStringLiteral("UID=10001;");
    login.settingsFlags = 6;
    login.clientVersion = QStringLiteral("1.2.3");
    login.vipLevel = 3;
    return login;
}

// A failed decode only warns and still returns the record, so it doesn't fail the test by itself.
// Comparing the number of entries before indexing them ends the test there instead.
PlayerListInfo DecodePlayer(const QByteArray &bytes)
{
    PlayerListInfo record;
    if (!PlayerListInfo::Decode(bytes, &record))
        qWarning("not a player list");
    return record;
}
} // namespace

// The tests share no members: each builds its own folder and index, so they can run alone or in
// any order.
class TestCompanionLists : public QObject
{
    Q_OBJECT

private slots:
    // Chunks of a folder: the entries of each, which came first, where the
    // next begins.
    void playerChunks_data()
    {
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("videos");
        QTest::addColumn<QList<int>>("chunkSizes");
        // 2,500 = 1,000 + 1,000 + 500: a chunk holds at most 1,000 entries and the last one takes
        // the rest.
        QTest::newRow("2,500 videos") << 0 << 2500 << QList<int>{1000, 1000, 500};
        // Folders don't use up room in a chunk. If they did, the first would hold only 700 videos
        // beside the 300 folders.
        QTest::newRow("300 folders, 1,200 videos") << 300 << 1200 << QList<int>{1000, 200};
        // A full last chunk must already end the list, with the index at -1 and no empty chunk to
        // follow.
        QTest::newRow("exactly 1,000") << 0 << 1000 << QList<int>{1000};
    }
    void playerChunks()
    {
        QFETCH(int, folders);
        QFETCH(int, videos);
        QFETCH(QList<int>, chunkSizes);
        CDirNode folder;
        for (int i = 0; i < folders; ++i)
            AddChild(&folder, Folder, i);
        for (int i = 0; i < videos; ++i)
            AddChild(&folder, Video, i);
        // Declared outside the loop because each call continues from the value the previous one
        // left.
        int next = 0;
        QStringList seen;
        for (int chunk = 0; chunk < chunkSizes.size(); ++chunk) {
            const QByteArray bytes = CompanionLists::PlayerChunk(
                true, folder, QStringLiteral("100"), QStringLiteral("f7"), &next, Login());
            const PlayerListInfo record = DecodePlayer(bytes);
            QCOMPARE(record.entries.size(), chunkSizes[chunk]);
            // Only the chunk that starts the list carries 1. The cast is needed because QCOMPARE
            // wants the same type on both sides.
            QCOMPARE(record.firstChunk, quint8(chunk == 0 ? 1 : 0));
            QCOMPARE(record.folderId, QStringLiteral("100"));
            // The file to start with is repeated in every chunk, not just in the one that lists
            // it.
            QCOMPARE(record.fileId, QStringLiteral("f7"));
            QCOMPARE(record.userId, QStringLiteral("10001"));
            QCOMPARE(record.cookie, QStringLiteral("UID=10001;"));
            QCOMPARE(record.settingsFlags, 6);
            for (const PlayerFileInfo &entry : record.entries)
                seen.append(entry.fileId);
        }
        QCOMPARE(next, -1);
        QCOMPARE(seen.size(), videos);
        QCOMPARE(seen.first(), QStringLiteral("f0"));
        QCOMPARE(seen.last(), QStringLiteral("f%1").arg(videos - 1));
        // Together with the total above, this shows that no video was sent twice or lost where two
        // chunks meet.
        QCOMPARE(QSet<QString>(seen.begin(), seen.end()).size(), videos);
        // After the last chunk nothing more is built.
        QVERIFY(CompanionLists::PlayerChunk(
                    true, folder, QStringLiteral("100"), QStringLiteral("f7"), &next, Login())
                    .isEmpty());
    }

    void musicTakesAudioOnly()
    {
        CDirNode folder;
        AddChild(&folder, Video, 1);
        AddChild(&folder, Audio, 2);
        AddChild(&folder, Picture, 3);
        AddChild(&folder, Audio, 4);
        int next = 0;
        // The first argument selects the kind: true lists videos, false lists audio.
        const PlayerListInfo record = DecodePlayer(CompanionLists::PlayerChunk(
            false, folder, QStringLiteral("100"), QStringLiteral("f2"), &next, Login()));
        QCOMPARE(record.entries.size(), 2);
        QCOMPARE(record.entries[0].fileId, QStringLiteral("f2"));
        // The second entry is child 4, so the order of the folder is kept and the skipped picture
        // leaves no gap.
        QCOMPARE(record.entries[1].pickCode, QStringLiteral("pc4"));
        QCOMPARE(record.entries[1].parentId, QStringLiteral("p4"));
        QCOMPARE(next, -1);
    }

    // The index afterwards tells the cases apart: a search that found nothing ends the list with
    // -1, while an empty id leaves the index at 0.
    void nothingToList_data()
    {
        QTest::addColumn<QString>("folderId");
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("indexAfter");
        QTest::newRow("no video in the folder") << "100"
                                                << "f1" << 0 << -1;
        QTest::newRow("empty folder id") << ""
                                         << "f1" << 0 << 0;
        QTest::newRow("empty first file") << "100"
                                          << "" << 0 << 0;
        QTest::newRow("after the last chunk") << "100"
                                              << "f1" << -1 << -1;
    }
    void nothingToList()
    {
        QFETCH(QString, folderId);
        QFETCH(QString, firstId);
        QFETCH(int, index);
        QFETCH(int, indexAfter);
        CDirNode folder;
        // A single song, so that a video list has a child to look at but none to take.
        AddChild(&folder, Audio, 1);
        QVERIFY(CompanionLists::PlayerChunk(true, folder, folderId, firstId, &index, Login())
                    .isEmpty());
        QCOMPARE(index, indexAfter);
    }

    // With 666_Vyn as the folder id the entries carry real1 and real2, where the same children in
    // folder 100 are listed as f1 and f2.
    void receivedSharesCarryRealIds()
    {
        CDirNode folder;
        AddChild(&folder, Video, 1);
        AddChild(&folder, Picture, 2);
        int next = 0;
        const PlayerListInfo videos = DecodePlayer(CompanionLists::PlayerChunk(
            true, folder, QStringLiteral("666_Vyn"), QStringLiteral("real1"), &next, Login()));
        QCOMPARE(videos.entries.size(), 1);
        QCOMPARE(videos.entries[0].fileId, QStringLiteral("real1"));
        // The photo list has to start from the beginning again; an index of -1 left by a finished
        // list would yield nothing.
        next = 0;
        PhotoListInfo photos;
        QVERIFY(
            PhotoListInfo::Decode(CompanionLists::PhotoChunk(folder,
                                                             QStringLiteral("666_Vyn"),
                                                             FirstPicture(QStringLiteral("real2")),
                                                             &next,
                                                             Login()),
                                  &photos));
        QCOMPARE(photos.entries.size(), 1);
        QCOMPARE(photos.entries[0].id, QStringLiteral("real2"));
    }

    void photoListCarriesFirstPictureAndVip()
    {
        CDirNode folder;
        // One picture more than a chunk holds, which forces a second chunk with a single entry.
        for (int i = 0; i < 1001; ++i)
            AddChild(&folder, Picture, i);
        // The name differs from the folder's own "file 5", so finding it in the record shows that
        // the first picture comes from this argument.
        const PhotoFileInfo first{QStringLiteral("f5"),
                                  QStringLiteral("照片 5.jpg"),
                                  QStringLiteral("ABCDEF"),
                                  QStringLiteral("pc5"),
                                  1005};
        int next = 0;
        PhotoListInfo record;
        QVERIFY(PhotoListInfo::Decode(
            CompanionLists::PhotoChunk(folder, QStringLiteral("100"), first, &next, Login()),
            &record));
        QCOMPARE(record.entries.size(), 1000);
        QCOMPARE(record.vipLevel, quint8(3));
        QCOMPARE(record.first.name, QStringLiteral("照片 5.jpg"));
        QCOMPARE(record.first.size, qint64(1005));
        // Entry 999 is the child numbered 999, hence 1000 + 999 bytes.
        QCOMPARE(record.entries[999].size, qint64(1999));
        QCOMPARE(next, 1000);
        QVERIFY(PhotoListInfo::Decode(
            CompanionLists::PhotoChunk(
                folder, QStringLiteral("100"), FirstPicture(QStringLiteral("f5")), &next, Login()),
            &record));
        QCOMPARE(record.entries.size(), 1);
        QCOMPARE(record.firstChunk, quint8(0));
        QCOMPARE(next, -1);
    }

    // A long name is cut to whole characters within its field.
    void longNameIsCut()
    {
        CDirNode folder;
        CFileNode video;
        video.SetType(1);
        video.SetId(QStringLiteral("f1"));
        video.SetVideo(true);
        video.SetName(QString(200, QChar(0x89c6))); // 600 bytes of UTF-8
        folder.AddChild(&video);
        int next = 0;
        const QByteArray bytes = CompanionLists::PlayerChunk(
            true, folder, QStringLiteral("100"), QStringLiteral("f1"), &next, Login());
        const PlayerListInfo record = DecodePlayer(bytes);
        // Each character takes 3 bytes: 170 make 510, and one more would make 513, past a 512-byte
        // field.
        QCOMPARE(record.entries[0].name, QString(170, QChar(0x89c6)));
        // The last of the 512 bytes counted from 4268 stays zero, so the cut name is still
        // terminated.
        QCOMPARE(bytes.at(4268 + 511), '\0');
    }

    void docRecord()
    {
        DocViewerInfo record;
        QVERIFY(DocViewerInfo::Decode(CompanionLists::DocRecord(QStringLiteral("f1"),
                                                                QStringLiteral("报告.docx"),
                                                                QStringLiteral("pc1"),
                                                                QStringLiteral("/dl/报告.pdf"),
                                                                QStringLiteral("page=1"),
                                                                Login()),
                                      &record));
        // The record has the "page=1" argument appended to the login's cookie, after the marker
        // written twice.
        QCOMPARE(record.cookie, QStringLiteral("UID=10001;%$#@!%$#@!page=1"));
        QCOMPARE(record.fileName, QStringLiteral("报告.docx"));
        QCOMPARE(record.url, QStringLiteral("/dl/报告.pdf"));
        QCOMPARE(record.clientVersion, QStringLiteral("1.2.3"));
        // An address that does not fit is not cut into another one.
        QVERIFY(CompanionLists::DocRecord(QStringLiteral("f1"),
                                          QStringLiteral("a"),
                                          QStringLiteral("pc1"),
                                          QStringLiteral("https://a.example/") + QString(1100, 'x'),
                                          QString(),
                                          Login())
                    .isEmpty());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here, after
// the class.
VYN_TEST_MAIN(TestCompanionLists)
#include "tst_companionlists.moc"
