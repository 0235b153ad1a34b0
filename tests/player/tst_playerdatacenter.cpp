/*
 * Pins down the rules of the player's state holder: the limits of volume and speed, steps through
 * the play list, what belongs to the current file, lookups by file id, settings flags and icons.
 * Tests of plain values make a DataCenter of their own; the others use the shared instance, which
 * is put back to an empty list and no current file before each test function and data row.
 * Subtitle selection runs between a fake service, which records the choices sent to it, and a
 * recording target, which shows what would be displayed.
 */
#include "common/CompanionLog.h"
#include "common/Logger.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/Requester.h"
#include "player/SettingManager.h"
#include "player/SubtitleTarget.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/TestMain.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace player;

namespace {
// Records what the state holder asks of the subtitle store.
class RecordingTarget : public SubtitleTarget
{
public:
    // Reads the file during the call, so the test can compare contents rather than a path. A file
    // that won't open leaves a marker text, which can't be mistaken for an empty subtitle.
    void Load(const QString &path) override
    {
        QFile file(path);
        loaded = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        ++loads;
    }
    // Resets what was loaded but not the two counters, so a test can still tell how often each
    // call came.
    void Clear() override
    {
        loaded.clear();
        offset = 0;
        fileId.clear();
        ++clears;
    }
    void SetOffset(int ms) override { offset = ms; }
    void SetSubtitleFileId(const QString &id) override { fileId = id; }

    QByteArray loaded;
    int offset = 0;
    QString fileId;
    int loads = 0;
    int clears = 0;
};

// The caller owns the node. The SHA-1 is made from the id, so a lookup that answers for the wrong
// file shows in the value, and the parent is the folder "7" that SetList builds.
CFileNode *File(const QString &id, const QString &pickCode)
{
    auto *file = new CFileNode;
    file->SetId(id);
    file->SetPickCode(pickCode);
    file->SetSha1(QStringLiteral("SHA-") + id);
    file->SetParentId(QStringLiteral("7"));
    return file;
}

// Puts files "pc-<id>" in folder "7" and makes it the play list. Each node is deleted at the end
// of its loop pass and the folder on return, so the holder must keep copies for later lookups to
// work.
void SetList(const QStringList &ids)
{
    CDirNode folder;
    folder.SetId(QStringLiteral("7"));
    folder.SetTotalCount(ids.size());
    for (const QString &id : ids) {
        QScopedPointer<CFileNode> file(File(id, QStringLiteral("pc-") + id));
        folder.AddChild(file.data());
    }
    DataCenter::GetInstance()->SetPlayList(folder);
}
} // namespace

class TestPlayerDataCenter : public QObject
{
    Q_OBJECT

private:
    FakePlayerApi m_api;
    DataCenter *m_hub = DataCenter::GetInstance();

private slots:
    // The shared instance outlives each test, so a play state of 3 or a current file left by one
    // would otherwise carry over into the next.
    void init()
    {
        m_hub->SetPlayState(0, QString());
        m_hub->SetCurrentNode(nullptr);
        m_hub->SetCurrentFileId(QString());
        SetList({});
    }

    void volume_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("last");
        // The last volume is the one before the change: 150 is cut to 100, and 50 is remembered.
        QTest::newRow("above the range") << 50 << 150 << 100 << 50;
        QTest::newRow("below the range") << 50 << -5 << 0 << 50;
        QTest::newRow("muting keeps the old volume") << 40 << 0 << 0 << 40;
        // Here the volume before is 0, which would be no use to return to, so 50 is remembered in
        // its place.
        QTest::newRow("unmuting from silence remembers 50") << 0 << 30 << 30 << 50;
    }

    void volume()
    {
        QFETCH(int, before);
        QFETCH(int, set);
        QFETCH(int, volume);
        QFETCH(int, last);
        // A fresh holder for each row: the last volume depends on earlier calls, so a shared one
        // would mix the rows.
        DataCenter hub;
        hub.SetVolume(before);
        hub.SetVolume(set);
        QCOMPARE(hub.GetVolume(), volume);
        QCOMPARE(hub.GetLastVolume(), last);
    }

    void speed_data()
    {
        QTest::addColumn<float>("set");
        QTest::addColumn<float>("speed");
        // The limits are 0.5 and 4.0; a value outside is moved to the nearer one, not refused.
        QTest::newRow("below the range") << 0.25f << 0.5f;
        QTest::newRow("above the range") << 8.0f << 4.0f;
        QTest::newRow("inside") << 1.5f << 1.5f;
    }

    void speed()
    {
        QFETCH(float, set);
        QFETCH(float, speed);
        DataCenter hub;
        hub.SetSpeed(set);
        QCOMPARE(hub.GetSpeed(), speed);
    }

    void neighbours_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("playState");
        QTest::addColumn<QString>("after");
        QTest::newRow("next") << "b" << 1 << 0 << "c";
        QTest::newRow("previous") << "b" << -1 << 0 << "a";
        // The list does not wrap round at either end.
        QTest::newRow("next of the last stays") << "c" << 1 << 0 << "c";
        QTest::newRow("previous of the first stays") << "a" << -1 << 0 << "a";
        QTest::newRow("a file not in the list stays") << "x" << 1 << 0 << "x";
        // Play state 3 holds back only the step forward; the next row steps back in the same
        // state.
        QTest::newRow("next waits while transcoding") << "b" << 1 << 3 << "b";
        QTest::newRow("previous goes while transcoding") << "b" << -1 << 3 << "a";
    }

    void neighbours()
    {
        QFETCH(QString, current);
        QFETCH(int, step);
        QFETCH(int, playState);
        QFETCH(QString, after);
        SetList({"a", "b", "c"});
        m_hub->SetCurrentFileId(current);
        m_hub->SetPlayState(playState, QString());
        // The spy is made after the setup, so the signal from setting the current file is not
        // counted.
        QSignalSpy changed(m_hub, &DataCenter::currentFileChanged);
        if (step > 0)
            m_hub->PlayNext();
        else
            m_hub->PlayPrevious();
        QCOMPARE(m_hub->GetCurrentFileId(), after);
        // One signal for a real change and none when the file stays, so listeners don't reopen the
        // same file.
        QCOMPARE(changed.size(), after == current ? 0 : 1);
    }

    void audioTrackFollowsTheCurrentFile()
    {
        QCOMPARE(m_hub->GetAudioTrack(), -1); // no file current
        // With no current file there is nothing to store the track under, so the call has no
        // effect and -1, meaning none, is still returned.
        m_hub->SetAudioTrack(2);
        QCOMPARE(m_hub->GetAudioTrack(), -1);
        m_hub->SetCurrentFileId(QStringLiteral("a"));
        QCOMPARE(m_hub->GetAudioTrack(), -1); // none stored
        m_hub->SetAudioTrack(2);
        QCOMPARE(m_hub->GetAudioTrack(), 2);
        // The track belongs to the file: the 2 stored for "a" must not show up for "b".
        m_hub->SetCurrentFileId(QStringLiteral("b"));
        QCOMPARE(m_hub->GetAudioTrack(), -1);
    }

    // The history node is the holder's own copy: the panel may free its node.
    void readsThroughTheHistoryNode()
    {
        // The list holds only "a", so answers for "h" can come only from the history node.
        SetList({"a"});
        CFileNode *picked = File(QStringLiteral("h"), QStringLiteral("pc-h"));
        m_hub->SetCurrentNode(picked);
        delete picked;
        // The caller's node is already gone; both setters have to write to the holder's copy,
        // where the getters below find 95 and "pc-h2".
        m_hub->SetHistory(QStringLiteral("h"), 95, true);
        m_hub->SetPickCode(QStringLiteral("h"), QStringLiteral("pc-h2"));

        QString pickCode;
        QString sha1;
        QString parentId;
        // Starts from values other than the expected ones, so a getter that writes nothing is
        // noticed.
        int position = -1;
        bool playedEnd = false;
        m_hub->GetPickCode(QStringLiteral("h"), &pickCode);
        m_hub->GetSha1(QStringLiteral("h"), &sha1);
        m_hub->GetParentId(QStringLiteral("h"), &parentId);
        m_hub->GetHistory(QStringLiteral("h"), &position, &playedEnd);
        QCOMPARE(pickCode, QStringLiteral("pc-h2"));
        QCOMPARE(sha1, QStringLiteral("SHA-h"));
        QCOMPARE(parentId, QStringLiteral("7"));
        QCOMPARE(position, 95);
        QVERIFY(playedEnd);

        // An id found nowhere leaves the caller's values.
        QString untouched = QStringLiteral("preset");
        m_hub->GetPickCode(QStringLiteral("nowhere"), &untouched);
        m_hub->SetPickCode(QStringLiteral("nowhere"), QStringLiteral("x"));
        QCOMPARE(untouched, QStringLiteral("preset"));
        // The play list answers first.
        m_hub->GetSha1(QStringLiteral("a"), &sha1);
        QCOMPARE(sha1, QStringLiteral("SHA-a"));
    }

    void playListIsCopiedOut()
    {
        SetList({"a", "b"});
        CDirNode out;
        m_hub->GetPlayList(&out);
        // Emptying the copy must leave the holder's list at two files; the second GetPlayList then
        // fills the same object again.
        out.Clear();
        QCOMPARE(m_hub->GetPlayListCount(), 2);
        QCOMPARE(m_hub->GetPlayListId(), QStringLiteral("7"));
        m_hub->GetPlayList(&out);
        QCOMPARE(out.GetChildIdAt(1), QStringLiteral("b"));
    }

    void settingsFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("testEnvironment");
        QTest::addColumn<bool>("https");
        QTest::addColumn<int>("logLevel");
        QTest::newRow("none") << 0 << false << false << 0;
        QTest::newRow("test environment") << 0x1 << true << false << 0;
        // 0xa sets the bits 0x8 and 0x2, which together give https and log level 1; bit 0x1 is
        // clear, so the test environment stays off.
        QTest::newRow("https and logging") << 0xa << false << true << 1;
    }

    void settingsFlags()
    {
        QFETCH(int, flags);
        QFETCH(bool, testEnvironment);
        QFETCH(bool, https);
        QFETCH(int, logLevel);
        CompanionLog::Start(CompanionProgram::Player);
        DataCenter hub;
        hub.SetSettingsFlags(flags);
        QCOMPARE(hub.IsTestEnvironment(), testEnvironment);
        QCOMPARE(hub.IsHttps(), https);
        QCOMPARE(SettingManager::GetInstance()->GetLogLevel(), logLevel);
        QCOMPARE(Logger::Threshold(), logLevel);
        // The log threshold is shared by the whole process, not held per DataCenter: going back to
        // 0 checks the way down and keeps level 1 out of later tests.
        hub.SetSettingsFlags(0);
        QCOMPARE(Logger::Threshold(), 0);
    }

    void subtitlesOfAnotherFileAreDropped()
    {
        m_hub->SetCurrentFileId(QStringLiteral("a"));
        SubtitleInfo info;
        info.sid = QStringLiteral("s1");
        m_hub->SetSubtitles(QStringLiteral("a"), {info});
        info.sid = QStringLiteral("s2");
        // An answer for "b" that arrives while "a" is current is ignored. It has two entries and
        // another sid, so either check below would notice it.
        m_hub->SetSubtitles(QStringLiteral("b"), {info, info});
        QCOMPARE(m_hub->GetSubtitles().size(), 1);
        QCOMPARE(m_hub->GetSubtitles().first().sid, QStringLiteral("s1"));
    }

    // Selecting tells the service and loads the file; selecting again turns it off.
    void selectSubtitleTwice()
    {
        const qint64 fileId = m_api.AddFile(QStringLiteral("movie.mp4"), "frames");
        FakeVideo video;
        video.subtitles = {{QStringLiteral("s1"),
                            QStringLiteral("chs"),
                            QStringLiteral("中文"),
                            QStringLiteral("srt"),
                            "1\n00:00:01,000 --> 00:00:02,000\n你好\n\n",
                            QStringLiteral("501"),
                            QStringLiteral("1500")}};
        m_api.SetVideo(fileId, video);
        const QString id = QString::number(fileId);
        CDirNode folder;
        // The list entry ties the file id to its pick code, under which the fake service keeps the
        // choice.
        QScopedPointer<CFileNode> file(File(id, m_api.PickCode(fileId)));
        folder.AddChild(file.data());
        m_hub->SetPlayList(folder);
        m_hub->SetCurrentFileId(id);
        QList<SubtitleInfo> list;
        QCOMPARE(Requester::GetInstance()->GetSubtitleList(m_api.PickCode(fileId), &list), 1);
        m_hub->SetSubtitles(id, list);
        RecordingTarget target;
        // The target is a local object, so the holder must be given nullptr before the test
        // returns.
        m_hub->SetSubtitleTarget(&target);

        m_hub->SelectSubtitle(0);
        QVERIFY(m_hub->GetSubtitles().first().selected);
        QCOMPARE(target.loaded, video.subtitles.first().content);
        // The sign is turned round: the service's "1500" reaches the target as -1500.
        QCOMPARE(target.offset, -1500);
        QCOMPARE(target.fileId, QStringLiteral("501"));
        QCOMPARE(m_api.PlayerRecord().choices.value(m_api.PickCode(fileId)).subtitleSid,
                 QStringLiteral("s1"));

        m_hub->SelectSubtitle(0);
        QVERIFY(!m_hub->GetSubtitles().first().selected);
        // Turning off clears the target once and loads nothing again.
        QCOMPARE(target.clears, 1);
        QCOMPARE(target.loads, 1);
        const FakeVideoChoice choice = m_api.PlayerRecord().choices.value(m_api.PickCode(fileId));
        // Turning off is sent as a choice with an empty sid, which the service can tell from a
        // video where nothing was ever chosen.
        QVERIFY(choice.subtitleChosen);
        QCOMPARE(choice.subtitleSid, QString());

        m_hub->SelectSubtitle(5); // out of range: nothing
        // Two requests in all, one for selecting and one for turning off; index 5 in a list of one
        // sent none.
        QCOMPARE(m_api.RequestsTo("POST", "/pc/video/user_subtitle").size(), 2);
        m_hub->SetSubtitleTarget(nullptr);
    }

    void fileTypeIcons_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QColor>("color");
        QTest::newRow("a word-processor file") << "DOCX" << QColor(Qt::blue);
        // No "cpp.png" exists: the extension falls into a group with a shared icon, here
        // "code.png", which is found at scale 2.0 without an "@2x" in its name.
        QTest::newRow("a code file") << "cpp" << QColor(Qt::green);
        QTest::newRow("tar shows as rar") << "tar" << QColor(Qt::red);
        QTest::newRow("anything else") << "xyz" << QColor(Qt::black);
    }

    void fileTypeIcons()
    {
        QFETCH(QString, extension);
        QFETCH(QColor, color);
        QTemporaryDir folder;
        // Each icon is one plain colour, so a single pixel tells which file was loaded.
        const QList<QPair<QString, QColor>> icons{{"docx@2x.png", Qt::blue},
                                                  {"code.png", Qt::green},
                                                  {"rar.png", Qt::red},
                                                  {"unknown.png", Qt::black}};
        for (const auto &icon : icons) {
            QPixmap pixmap(4, 4);
            pixmap.fill(icon.second);
            QVERIFY(pixmap.save(folder.filePath(icon.first)));
        }
        DataCenter hub;
        hub.InitForTest(folder.path(), 2.0);
        QCOMPARE(hub.GetPixmap(extension, false).toImage().pixelColor(0, 0), color);
        // The second argument makes no difference to the picture here: both values must lead to
        // the same icon.
        QCOMPARE(hub.GetPixmap(extension, true).toImage().pixelColor(0, 0), color);
    }
};

VYN_TEST_MAIN(TestPlayerDataCenter)
#include "tst_playerdatacenter.moc"
