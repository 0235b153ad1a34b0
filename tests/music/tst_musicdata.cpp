/*
 * Checks the music hub on its own: which track follows which, how volume and speed are limited,
 * and how track names and addresses are looked up. A test gives the hub a small list, sets mode
 * and current id, makes a step and reads the current id back. The hub and the media engine are
 * single instances that live through all the tests, so those that change the play mode set it back
 * to list loop at their end.
 */
#include "music/CMusicData.h"
#include "player/CFileNode.h"
#include "player/engine/EngineValues.h"
#include "player/engine/Media.h"
#include "testing/support/TestMain.h"

using music::CMusicData;

namespace {
// A list of the given ids as the main client's records make it.
void SetList(const QStringList &ids)
{
    // Builds the list bottom up: each id becomes a track named after it, "b" giving "b.mp3", which
    // the name lookup below relies on. Handing the list to the hub replaces the former one.
    player::CDirNode list;
    list.SetId(QStringLiteral("folder"));
    for (const QString &id : ids) {
        player::CFileNode track;
        track.SetId(id);
        track.SetName(id + QStringLiteral(".mp3"));
        track.SetType(1);
        list.AddChild(&track);
    }
    // The total is kept equal to the number of tracks added; an empty id list gives 0.
    list.SetTotalCount(ids.size());
    CMusicData::GetInstance()->SetPlayList(list);
}
} // namespace

// The hub's play order, volume and speed.
class TestMusicData : public QObject
{
    Q_OBJECT

    CMusicData *m_hub = CMusicData::GetInstance();
    // The playback engine, where the single mode test reads the effect of a repeat.
    player::Media *m_media = player::Media::GetInstance();

private slots:
    void playOrder_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("expected");

        const QStringList abc{"a", "b", "c"};
        // These rows expect the same result in the three modes, since a step made by hand follows
        // the list even in random or single mode. In a, b, c, next from c wraps to a and previous
        // from a wraps to c.
        for (int mode = 0; mode < 3; ++mode) {
            QTest::addRow("manual next steps on, mode %d", mode) << abc << "b" << mode << "next"
                                                                 << "c";
            QTest::addRow("manual next wraps, mode %d", mode) << abc << "c" << mode << "next"
                                                              << "a";
            QTest::addRow("previous ignores the order, mode %d", mode)
                << abc << "b" << mode << "previous"
                << "a";
            QTest::addRow("previous wraps, mode %d", mode) << abc << "a" << mode << "previous"
                                                           << "c";
        }
        QTest::newRow("automatic in list loop steps on") << abc << "b" << 0 << "auto"
                                                         << "c";
        QTest::newRow("automatic in list loop wraps") << abc << "c" << 0 << "auto"
                                                      << "a";
        QTest::newRow("automatic in single mode stays") << abc << "b" << 2 << "auto"
                                                        << "b";
        // The step wraps onto the track it started from, so the id must come out as "a" and not be
        // cleared.
        QTest::newRow("one track in list loop comes round again")
            << QStringList{"a"} << "a" << 0 << "auto"
            << "a";
        QTest::newRow("empty list: next changes nothing") << QStringList() << "x" << 0 << "next"
                                                          << "x";
        QTest::newRow("empty list: previous changes nothing")
            << QStringList() << "x" << 0 << "previous"
            << "x";
        // An id outside the list acts like a position beyond its ends: next enters at the first
        // track, a, and previous at the last, c.
        QTest::newRow("unknown current: next takes the first") << abc << "x" << 0 << "next"
                                                               << "a";
        QTest::newRow("unknown current: previous takes the last") << abc << "x" << 0 << "previous"
                                                                  << "c";
    }

    void playOrder()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, current);
        QFETCH(int, mode);
        QFETCH(QString, step);
        QFETCH(QString, expected);
        SetList(list);
        m_hub->SetPlayMode(mode);
        m_hub->SetCurrentId(current);
        // Both "next" and "auto" go through Next(); its argument is true for the step made when a
        // track ends by itself and false for one made by hand.
        if (step == QLatin1String("previous"))
            m_hub->Previous();
        else
            m_hub->Next(step == QLatin1String("auto"));
        QCOMPARE(m_hub->GetCurrentId(), expected);
        // Keeps the row's mode from reaching tests that do not set one.
        m_hub->SetPlayMode(CMusicData::ListLoop);
    }

    void singleModeSeeksToTheStart()
    {
        // Clears the engine first, so the seek target and state read below come from this test's
        // step.
        m_media->Reset();
        SetList({"a", "b"});
        m_hub->SetPlayMode(CMusicData::Single);
        m_hub->SetCurrentId(QStringLiteral("a"));
        // The current id stays the same here, so the repeat has to show in the engine: a seek to
        // position 0 and the seeking state.
        m_hub->Next(true);
        QCOMPARE(m_media->GetSeekTarget(), 0LL);
        QCOMPARE(m_media->GetState(), int(player::MEDIA_SEEKING));
        m_hub->SetPlayMode(CMusicData::ListLoop);
        m_media->Reset();
    }

    void randomPicksATrackOfTheList()
    {
        SetList({"a", "b", "c"});
        m_hub->SetPlayMode(CMusicData::Random);
        m_hub->SetCurrentId(QStringLiteral("a"));
        m_hub->Next(true);
        // The pick is random, so just its membership in the list is checked; drawing "a" again is
        // allowed. This is also why the order table has no row for an automatic step in random
        // mode.
        QVERIFY(m_hub->IndexOf(m_hub->GetCurrentId()) >= 0);
        m_hub->SetPlayMode(CMusicData::ListLoop);
    }

    void volumeAndSpeedAreClamped_data()
    {
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("storedVolume");
        QTest::addColumn<float>("speed");
        QTest::addColumn<float>("storedSpeed");
        // The limits are 0 to 100 for volume and 0.5 to 4.0 for speed: 150 is stored as 100 and
        // 0.25 as 0.5. A value outside is moved to the nearer limit, not refused.
        QTest::newRow("above the ranges") << 150 << 100 << 5.0f << 4.0f;
        QTest::newRow("below the ranges") << -5 << 0 << 0.25f << 0.5f;
        QTest::newRow("inside the ranges") << 30 << 30 << 1.25f << 1.25f;
    }

    void volumeAndSpeedAreClamped()
    {
        QFETCH(int, volume);
        QFETCH(int, storedVolume);
        QFETCH(float, speed);
        QFETCH(float, storedSpeed);
        // Gives the next call a known value to replace: whatever the row then sets, the previous
        // volume must read 70.
        m_hub->SetVolume(70);
        m_hub->SetVolume(volume);
        QCOMPARE(m_hub->GetVolume(), storedVolume);
        QCOMPARE(m_hub->GetPreviousVolume(), 70);
        m_hub->SetSpeed(speed);
        QCOMPARE(m_hub->GetSpeed(), storedSpeed);
    }

    void trackFieldsAndAddresses()
    {
        SetList({"a", "b"});
        // A marker text that shows whether a lookup wrote to its output.
        QString url = QStringLiteral("unchanged");
        // Two outcomes are kept apart: an unknown id returns false and leaves the output alone,
        // while a listed track without an address returns true and empties it.
        QVERIFY(!m_hub->GetTrackUrl(QStringLiteral("x"), &url));
        QCOMPARE(url, QStringLiteral("unchanged"));
        QVERIFY(m_hub->GetTrackUrl(QStringLiteral("b"), &url));
        QVERIFY(url.isEmpty());
        m_hub->SetTrackUrl(QStringLiteral("b"), QStringLiteral("http://media/b"));
        QVERIFY(m_hub->GetTrackUrl(QStringLiteral("b"), &url));
        QCOMPARE(url, QStringLiteral("http://media/b"));
        QString name;
        m_hub->GetTrackName(QStringLiteral("b"), &name);
        QCOMPARE(name, QStringLiteral("b.mp3"));
        // A new list forgets the addresses.
        SetList({"a", "b"});
        // The ids are the same as before, yet the address set for b is gone: it belongs to the
        // list that was replaced, not to the id.
        QVERIFY(m_hub->GetTrackUrl(QStringLiteral("b"), &url));
        QVERIFY(url.isEmpty());
    }
};

VYN_TEST_MAIN(TestMusicData)
#include "tst_musicdata.moc"
