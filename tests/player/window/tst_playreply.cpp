/*
 * Checks static functions of PlayReply and Player against fixed tables, without creating a Player.
 * A rule with several cases has a _data slot that fills the rows and a slot of the same base name,
 * which Qt Test runs once per row and which fetches the columns by name and type. The parser has
 * one slot without rows, which feeds it a complete reply and then two inputs it must refuse. The
 * slots share no state, so their order doesn't matter.
 */
#include "player/window/PlayReply.h"
#include "player/window/Player.h"
#include "testing/support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using player::Player;
using player::PlayReply;

// The play sequence's rules that need no window: the definition choice, the
// resume point, the definition names, the reply's fields and where the window opens.
class TestPlayReply : public QObject
{
    Q_OBJECT

private slots:
    // The nearest key wins and a tie goes to the lower one: in {1, 3} both keys lie 1 away from 2,
    // so 1 is expected. A target outside the keys ends at the closest edge, and an empty list
    // gives -1.
    void chooseDefinition_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("chosen");
        QTest::newRow("the target itself") << QList<int>{1, 2, 3} << 2 << 2;
        QTest::newRow("equal distance, the lower") << QList<int>{1, 3} << 2 << 1;
        QTest::newRow("far above, the highest") << QList<int>{1, 2, 3} << 100 << 3;
        // Here -1 is the target, not the result for an empty list.
        QTest::newRow("below all, the lowest") << QList<int>{4, 100} << -1 << 4;
        QTest::newRow("none") << QList<int>{} << 2 << -1;
    }

    void chooseDefinition()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, target);
        QFETCH(int, chosen);
        QCOMPARE(PlayReply::ChooseDefinition(keys, target), chosen);
    }

    // The results -1 and 0 mean different things: a restart gives 0, while a missing resume point
    // or one at 0 gives -1. Keep the two apart when adding rows.
    void resumeSeek_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("resume");
        QTest::addColumn<bool>("watchedEnd");
        QTest::addColumn<int>("seek");
        // 595 lies within the last 10 s, so the result is held at 600 - 10 = 590.
        QTest::newRow("near the end, 10 s back") << 600 << 595 << false << 590;
        QTest::newRow("in the middle") << 600 << 100 << false << 100;
        QTest::newRow("watched to the end restarts") << 600 << 300 << true << 0;
        QTest::newRow("resume at the duration restarts") << 600 << 600 << false << 0;
        QTest::newRow("no resume point") << 600 << -1 << false << -1;
        QTest::newRow("at the start") << 600 << 0 << false << -1;
        // The short length outranks the restart rule: the next row is watched to the end and still
        // gives -1, not 0.
        QTest::newRow("10 s file never seeks") << 10 << 5 << false << -1;
        QTest::newRow("10 s file watched to the end") << 10 << 10 << true << -1;
    }

    void resumeSeek()
    {
        QFETCH(int, duration);
        QFETCH(int, resume);
        QFETCH(bool, watchedEnd);
        QFETCH(int, seek);
        QCOMPARE(PlayReply::ResumeSeek(duration, resume, watchedEnd), seek);
    }

    // Neither side decides alone: at height 1080 the widths 2048 and 1920 get different names, and
    // at width 1920 so do the heights 1080 and 800.
    void definitionName_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("name");
        QTest::newRow("4K") << 3840 << 2160 << QStringLiteral("4K");
        QTest::newRow("2K") << 2048 << 1080 << QStringLiteral("2K");
        QTest::newRow("1080P") << 1920 << 1080 << QStringLiteral("1080P");
        QTest::newRow("wide film is 超清") << 1920 << 800 << QStringLiteral("超清");
        QTest::newRow("高清") << 854 << 480 << QStringLiteral("高清");
        QTest::newRow("标清") << 320 << 240 << QStringLiteral("标清");
    }

    void definitionName()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, name);
        QCOMPARE(Player::DefinitionName(width, height), name);
    }

    // The window takes 70 % of each side, at most 1024x768, and is centred. For 1920x1200 that
    // would be 1344x840, so both sides are capped, and the corner is ((1920 - 1024) / 2, (1200 -
    // 768) / 2) = (448, 216). The first row expects 503, although 70 % of 720 is 504.
    void initialGeometry_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("1280x720") << QRect(0, 0, 1280, 720) << QRect(192, 108, 896, 503);
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << QRect(448, 162, 1024, 756);
        QTest::newRow("1920x1200") << QRect(0, 0, 1920, 1200) << QRect(448, 216, 1024, 768);
    }

    void initialGeometry()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, geometry);
        QCOMPARE(Player::InitialGeometry(available), geometry);
    }

    void parseReadsDefinitionsAndTracks()
    {
        // The value types matter: user_def and definition are numbers, but is_selected is a
        // string.
        const QJsonObject object{
            {"user_def", 3},
            {"file_name", QStringLiteral("山海情.mp4")},
            {"video_url",
             QJsonArray{QJsonObject{{"url", "http://m/v/1"},
                                    {"definition", 1},
                                    {"title", QStringLiteral("标清")}},
                        QJsonObject{{"url", "http://m/v/3"},
                                    {"definition", 3},
                                    {"title", QStringLiteral("超清")}}}},
            {"multitrack_list",
             QJsonArray{QJsonObject{{"title", QStringLiteral("国语")}, {"is_selected", "0"}},
                        QJsonObject{{"title", QStringLiteral("粤语")}, {"is_selected", "1"}},
                        QJsonObject{{"title", QStringLiteral("英语")}, {"is_selected", "0"}}}}};
        const QByteArray json = QJsonDocument(object).toJson();
        PlayReply reply;
        QVERIFY(PlayReply::Parse(json, &reply));
        QCOMPARE(reply.userDefinition, 3);
        QCOMPARE(reply.fileName, QStringLiteral("山海情.mp4"));
        // Addresses and titles are looked up by definition number, not by place in the array,
        // which has just two entries.
        QCOMPARE(reply.addresses.value(3), QStringLiteral("http://m/v/3"));
        QCOMPARE(reply.titles.value(1), QStringLiteral("标清"));
        // The inner parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(
            reply.trackTitles,
            (QStringList{QStringLiteral("国语"), QStringLiteral("粤语"), QStringLiteral("英语")}));
        // The selected track is a zero-based index into the track titles, here the second one.
        QCOMPARE(reply.selectedTrack, 1);
        PlayReply broken;
        // JSON cut off after a key and an empty input must both be reported as failures.
        QVERIFY(!PlayReply::Parse("{\"video_url\":", &broken));
        QVERIFY(!PlayReply::Parse(QByteArray(), &broken));
    }
};

// A Q_OBJECT class declared in a .cpp file needs moc's output included after it; without that
// include the class's meta-object would be missing at link time.
VYN_TEST_MAIN(TestPlayReply)
#include "tst_playreply.moc"
