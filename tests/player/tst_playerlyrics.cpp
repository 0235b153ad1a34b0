/*
 * Checks how the shared Lyrics object reads SubRip and SubStation files and which text it gives
 * for a playback time in milliseconds. Each test writes its own content into a temporary folder
 * through Write, hands the path to Load, then asks GetText at times on, inside or just beside the
 * edges of a cue. Because the tests share one Lyrics object, cleanup empties it after each of
 * them. SubRip parsing is tested as a table; offsets, very large times, SubStation events and
 * clearing have tests of their own.
 */
#include "player/Lyrics.h"
#include "testing/support/TestMain.h"

#include <QTemporaryDir>

#include <limits>

using namespace player;

// QTest keeps column values by their metatype, so the list type of the times column has to be one.
Q_DECLARE_METATYPE(QList<int>)

class TestPlayerLyrics : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Truncate matters because the table rows all write the same name: a shorter file must not
    // keep the tail of the one before. The local QFile closes on return, which puts the bytes on
    // disk before Load opens the path.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }

private slots:
    void cleanup() { Lyrics::GetInstance()->Clear(); }

    // Columns: file, whether it loads, and the texts at the probe times.
    void subRip_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QStringList>("texts");

        // Both ends belong to the cue: the text shows at 1000 and at 2000, and is absent at 999
        // and 2001.
        QTest::newRow("tags and brace groups leave the words")
            << QByteArray("1\n00:00:01,000 --> 00:00:02,000\n<i>Hello</i> {\\an8}world\n"
                          "second line\n\n")
            << true << QList<int>{999, 1000, 2000, 2001}
            << QStringList{
                   QString(), "Hello world\nsecond line", "Hello world\nsecond line", QString()};
        QTest::newRow("a cue may start at zero")
            << QByteArray("1\n00:00:00,000 --> 00:00:01,500\nfirst\n\n"
                          "2\n00:00:02,000 --> 00:00:03,000\nsecond\n\n")
            << true << QList<int>{0, 2500} << QStringList{"first", "second"};
        // The literal is split after the mark because a hex escape takes in every hex digit that
        // follows it, so the digit 1 would become part of the last escape.
        QTest::newRow("a byte-order mark opens the file")
            << QByteArray("\xef\xbb\xbf"
                          "1\r\n00:00:01,000 --> 00:00:02,000\r\nmarked\r\n\r\n")
            << true << QList<int>{1500} << QStringList{"marked"};
        QTest::newRow("position text after the times")
            << QByteArray("1\n00:00:01,000 --> 00:00:02,000 X1:100 X2:200 Y1:10 Y2:20\nplaced\n\n")
            << true << QList<int>{1500} << QStringList{"placed"};
        QTest::newRow("the last cue needs no blank line")
            << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nfirst\n\n"
                          "2\n00:00:04,000 --> 00:00:05,000\nlast")
            << true << QList<int>{4500} << QStringList{"last"};
        QTest::newRow("text before any timing fails the file")
            << QByteArray("1\nno times here\n\n") << false << QList<int>{0} << QStringList{""};
        QTest::newRow("an end before the start fails the file")
            << QByteArray("1\n00:00:03,000 --> 00:00:02,000\nback\n\n") << false << QList<int>{2500}
            << QStringList{""};
        // 2145600000 + 1860000 + 23647 = 2147483647 ms, the largest int. The next row goes one
        // millisecond further and the whole file is refused.
        QTest::newRow("the latest time milliseconds hold")
            << QByteArray("1\n596:31:23,000 --> 596:31:23,647\nlast\n\n") << true
            << QList<int>{2147483000, 2147483647} << QStringList{"last", "last"};
        QTest::newRow("a time past what milliseconds hold fails the file")
            << QByteArray("1\n00:00:01,000 --> 596:31:23,648\nlate\n\n") << false
            << QList<int>{1000} << QStringList{""};
        QTest::newRow("a second timing line fails the file")
            << QByteArray("1\n00:00:01,000 --> 00:00:02,000\n00:00:01,000 --> 00:00:02,000\nx\n\n")
            << false << QList<int>{1500} << QStringList{""};
    }

    void subRip()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, loaded);
        QFETCH(QList<int>, times);
        QFETCH(QStringList, texts);
        Lyrics *lyrics = Lyrics::GetInstance();
        // The upper-case suffix has to be taken as SubRip too, or every row that expects a load
        // fails.
        lyrics->Load(Write(QStringLiteral("cues.SRT"), content));
        QCOMPARE(lyrics->IsLoaded(), loaded);
        // A null and an empty QString compare equal, so the empty texts in the table match either
        // one.
        for (int i = 0; i < times.size(); ++i)
            QCOMPARE(lyrics->GetText(times[i]), texts[i]);
    }

    void offsetShiftsEveryCue()
    {
        Lyrics *lyrics = Lyrics::GetInstance();
        lyrics->Load(
            Write(QStringLiteral("offset.srt"), "1\n00:00:10,000 --> 00:00:12,000\nshifted\n\n"));
        // The offset is added to the cue's times: 10000 to 12000 becomes 8000 to 10000, again with
        // both ends included.
        lyrics->SetOffset(-2000);
        QCOMPARE(lyrics->GetText(7999), QString());
        QCOMPARE(lyrics->GetText(8000), QStringLiteral("shifted"));
        QCOMPARE(lyrics->GetText(10000), QStringLiteral("shifted"));
        QCOMPARE(lyrics->GetText(10001), QString());
        // Loading another file starts without an offset.
        lyrics->Load(lyrics->GetPath());
        QCOMPARE(lyrics->GetOffset(), 0);
        QCOMPARE(lyrics->GetText(11000), QStringLiteral("shifted"));
    }

    // A cue near the end of what milliseconds hold and an offset that moves it
    // further are compared without wrapping.
    void farTimesNeverWrap()
    {
        Lyrics *lyrics = Lyrics::GetInstance();
        lyrics->Load(Write(QStringLiteral("far.srt"), "1\n00:00:00,000 --> 00:00:01,000\nfar\n\n"));
        // The shifted cue starts at 2147483647 - 500 = 2147483147 and would end at 2147484147,
        // past the largest int. A wrapped end would be negative and the text would be missing at
        // the last probe.
        lyrics->SetOffset(std::numeric_limits<int>::max() - 500);
        QCOMPARE(lyrics->GetText(0), QString());
        QCOMPARE(lyrics->GetText(std::numeric_limits<int>::max()), QStringLiteral("far"));
        lyrics->Load(Write(QStringLiteral("far.ass"),
                           "[Events]\n"
                           "Dialogue: 0,800:00:00.00,800:00:01.00,Default,,0,0,0,,past\n"
                           "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,near\n"));
        // 800 hours are 2880000000 ms, too many for an int. Such an event stays in the list with
        // -1 for both times and the next event still works, while in SubRip a time that is too
        // large fails the file.
        QCOMPARE(lyrics->Cues().size(), 2);
        QCOMPARE(lyrics->Cues()[0].start, -1);
        QCOMPARE(lyrics->Cues()[0].end, -1);
        QCOMPARE(lyrics->GetText(1500), QStringLiteral("near"));
    }

    void subStation()
    {
        // The Dialogue line ahead of [Events] must not count, or there would be a third cue
        // covering the first nine minutes. The Comment line has too few fields, but it must
        // neither become a cue nor fail the file.
        const QByteArray content
            = "[Script Info]\nTitle: x\nDialogue: 0,0:00:00.00,0:09:00.00,Default,,0,0,0,,ignored\n"
              "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
              "Effect, "
              "Text\n"
              "Dialogue: 0,0:00:01.50,0:00:03.20,Default,,0,0,0,,{\\b1}one\\Ntwo, three\n"
              "Dialogue: 0,0:00:03.00,0:00:05.00,Default,,0,0,0,,later\n"
              "Comment: too,few,fields\n";
        Lyrics *lyrics = Lyrics::GetInstance();
        lyrics->Load(Write(QStringLiteral("events.ass"), content));
        QVERIFY(lyrics->IsLoaded());
        QCOMPARE(lyrics->Cues().size(), 2);
        // The fraction counts hundredths of a second: .50 is 500 ms and .20 is 200 ms.
        QCOMPARE(lyrics->Cues()[0].start, 1500);
        QCOMPARE(lyrics->Cues()[0].end, 3200);
        QCOMPARE(lyrics->GetText(1499), QString());
        // The text is the last field and keeps its own comma. The brace group is dropped and \N
        // becomes a line break.
        QCOMPARE(lyrics->GetText(1500), QStringLiteral("one\ntwo, three"));
        // Where two cues overlap, the earlier one in the file wins.
        QCOMPARE(lyrics->GetText(3100), QStringLiteral("one\ntwo, three"));
        QCOMPARE(lyrics->GetText(3300), QStringLiteral("later"));
    }

    void otherFilesAndClear()
    {
        Lyrics *lyrics = Lyrics::GetInstance();
        // The content is valid SubRip, so the suffix alone is what refuses it.
        lyrics->Load(Write(QStringLiteral("cues.txt"), "1\n00:00:01,000 --> 00:00:02,000\nx\n\n"));
        QVERIFY(!lyrics->IsLoaded());
        QCOMPARE(lyrics->GetText(1500), QString());
        // A good file and an id are put in place first, so that Clear has both to forget.
        lyrics->Load(Write(QStringLiteral("ok.srt"), "1\n00:00:01,000 --> 00:00:02,000\nx\n\n"));
        lyrics->SetSubtitleFileId(QStringLiteral("77"));
        lyrics->Clear();
        QVERIFY(!lyrics->IsLoaded());
        QCOMPARE(lyrics->GetSubtitleFileId(), QString());
        QCOMPARE(lyrics->GetText(1500), QString());
    }
};

VYN_TEST_MAIN(TestPlayerLyrics)
#include "tst_playerlyrics.moc"
