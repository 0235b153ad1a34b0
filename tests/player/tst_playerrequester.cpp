/*
 * Runs the player's Requester against a fake service and checks both what was sent and what came
 * back through return values, out parameters and the shared DataCenter. Many tests put a video
 * into the fake with AddVideo, which also makes it the hub's play list and current file, then call
 * the requester and read the fake's recorded requests or player record. Hub, requester and fake
 * live through the whole run, so init sets the clock, several hub states, recorded requests and
 * faults back before each test. Tests that replace a route with a canned answer register the
 * fake's own routes again at the end.
 */
#include "common/Clock.h"
#include "common/StringEncrypt.h"
#include "player/CFileNode.h"
#include "player/CRequestHttps.h"
#include "player/DataCenter.h"
#include "player/Requester.h"
#include "player/SettingManager.h"
#include "testing/fakeservice/FakeWatchHistoryRoutes.h"
#include "testing/keys/TestCodecKeys.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace player;

namespace {
// Lets the tables write JSON with single quotes instead of escaped double ones. Every apostrophe
// is replaced, so a value cannot contain one.
QByteArray Json(QByteArray text)
{
    return text.replace('\'', '"');
}

// Text that does not parse gives an empty object, so a later check of a value fails instead of
// crashing.
QJsonObject Object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

class TestPlayerRequester : public QObject
{
    Q_OBJECT

private:
    FakePlayerApi m_api;
    // Refers into m_api and therefore has to stand after it: members are built in the order of
    // their declaration.
    FakeService &m_service = m_api.Service();
    DataCenter *m_hub = DataCenter::GetInstance();
    Requester *m_requester = Requester::GetInstance();
    // The folder that initTestCase makes once; AddVideo puts its files there.
    qint64 m_folder = 0;

    // A file of the fake's drive, in the player's list and current.
    qint64 AddVideo(const QString &name, const FakeVideo &video, const QVariantMap &fields = {})
    {
        // The bytes are made from the name, which keeps the hashes of differently named files
        // apart. CheckTranscodeJob asks by hash.
        const qint64 id = m_api.AddFile(name, "video bytes of " + name.toUtf8(), m_folder, fields);
        m_api.SetVideo(id, video);
        // The list ties the file's id to its pick code: Play passes only the id, while the request
        // body carries the pick code.
        CDirNode list;
        list.SetId(QString::number(m_folder));
        CFileNode file;
        file.SetId(QString::number(id));
        file.SetPickCode(m_api.PickCode(id));
        list.AddChild(&file);
        m_hub->SetPlayList(list);
        m_hub->SetCurrentFileId(QString::number(id));
        return id;
    }

    // The address of the one srt subtitle of a new video of that name.
    QString SubtitleUrl(const QString &name, FakeVideo *video)
    {
        // Written into the caller's video, so a test can later compare a download with the same
        // content.
        video->subtitles = {{QStringLiteral("s9"), "zh", "中文", "srt", "1\n字幕\n", "69", 0}};
        QList<SubtitleInfo> list;
        m_requester->GetSubtitleList(m_api.PickCode(AddVideo(name, *video)), &list);
        // A list of any other size gives an empty address, which the callers check before they go
        // on.
        return list.size() == 1 ? list.first().url : QString();
    }

    QString Play(qint64 id, QString *error = nullptr)
    {
        QString data;
        QString text;
        // A caller that does not ask for the error still gives the requester a string to write to;
        // the text is then dropped.
        m_requester->GetVideoPlay(QString::number(id), &data, error ? error : &text);
        return data;
    }

    static QJsonObject OpenPlayData(const QString &data)
    {
        QByteArray plain;
        // MDecode answers 0 on success. Anything else gives an empty object, so data sealed with
        // another key shows up as missing values in the test.
        if (StringEncrypt::GetInstance()->MDecode(
                data.toLatin1(), plain, QString::fromLatin1(TestCodecKeys::kPlayKeyA))
            != 0)
            return QJsonObject();
        return Object(plain);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        m_folder = m_api.AddFolder(QStringLiteral("电影"));
    }

    void init()
    {
        Clock::SetSourceForTest({});
        // QTest calls init before each data row as well, so a row does not start from the play
        // state the last one left.
        m_hub->SetPlayState(0, QString());
        m_hub->SetLogout(false, QString());
        m_hub->SetUserAbnormal(false, QString());
        m_hub->SetAudioSync(0);
        m_service.ClearRequests();
        m_service.ClearFaults();
    }

    // The fake opens the exact template with the player's keys and answers
    // play data sealed with key A, whose addresses serve ranges without a cookie.
    void playRequest()
    {
        FakeVideo video;
        // The bytes of the first definition are what the range request at the end of the test
        // reads from.
        video.definitions = {{1, QStringLiteral("标清"), "standard definition bytes"},
                             {3, QStringLiteral("超清"), QByteArray()}};
        video.audioTracks = QStringList{QStringLiteral("国语"), QStringLiteral("粤语")};
        video.selectedTrack = 1;
        const qint64 id = AddVideo(QStringLiteral("片.mp4"), video);
        // An old failure stands in the hub first, so the 0 below shows that a successful play
        // clears it.
        m_hub->SetPlayState(8, QStringLiteral("old"));
        const QString data = Play(id);
        QVERIFY(!data.isEmpty());
        QCOMPARE(m_hub->GetPlayState(), 0);

        const QList<FakeRequest> requests = m_api.RequestsTo("POST", "/pc/video/play");
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests.first().messageEncoded);
        // Compared byte for byte, down to the single space before appversion. JSON with the same
        // values but another order or spacing would not pass.
        QCOMPARE(requests.first().plainBody,
                 QStringLiteral("{\"format\":\"app\",\"user_id\":\"10001\",\"pickcode\":\"%1\","
                                "\"definition_filter\":\"1\", \"appversion\":\"2.0.10.2\"}")
                     .arg(m_api.PickCode(id))
                     .toUtf8());

        const QJsonObject reply = OpenPlayData(data);
        QCOMPARE(reply.value("file_name").toString(), QStringLiteral("片.mp4"));
        QCOMPARE(reply.value("user_def").toInt(), 1);
        const QJsonArray addresses = reply.value("video_url").toArray();
        QCOMPARE(addresses.size(), 2);
        QCOMPARE(addresses.at(1).toObject().value("definition").toInt(), 3);
        // The flag is the text "1" and not a number, and QJsonValue compares the type too. Index 1
        // is the track selected above.
        QCOMPARE(reply.value("multitrack_list").toArray().at(1).toObject().value("is_selected"),
                 QJsonValue("1"));

        QByteArray bytes;
        CRequestHttps http;
        // Bytes 2 to 5 of "standard definition bytes", both included: s and t are skipped, which
        // leaves "anda".
        http.Request(addresses.at(0).toObject().value("url").toString(),
                     0,
                     {{QStringLiteral("Range"), QStringLiteral("bytes=2-5")}},
                     {},
                     &bytes);
        QCOMPARE(bytes, QByteArray("anda"));
        QVERIFY(m_service.Requests().last().Header("cookie").isEmpty());
    }

    void playRefusedWithoutKeyB()
    {
        const qint64 id = AddVideo(QStringLiteral("b.mp4"), FakeVideo());
        SettingManager *settings = SettingManager::GetInstance();
        settings->SetValue(QStringLiteral("play_key_b"),
                           QStringLiteral("ffffffffffffffffffffffffffffffff"));
        QString error;
        const QString data = Play(id, &error);
        // The right key goes back before the first check, because a failing check returns at once
        // and would leave the wrong key to the tests that follow.
        settings->SetValue(QStringLiteral("play_key_b"),
                           QString::fromLatin1(TestCodecKeys::kPlayKeyB));
        QVERIFY(data.isEmpty());
        QCOMPARE(error, QStringLiteral("客户端校验失败"));
        // A refused key ends in state 8, the same as an error number without a state of its own.
        QCOMPARE(m_hub->GetPlayState(), 8);
    }

    void playErrors_data()
    {
        QTest::addColumn<int>("errNo");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("notice");
        // The state is what the hub holds afterwards: 409 gives 3, 2002 and 2003 give 7, and
        // another number gives 8. The rows with -1 expect the hub to stay as it was, because a
        // logout or security notice already stands there.
        QTest::newRow("transcoding") << 409 << 3 << "";
        QTest::newRow("2002") << 2002 << 7 << "";
        QTest::newRow("2003") << 2003 << 7 << "";
        QTest::newRow("any other") << 50001 << 8 << "";
        QTest::newRow("2003 after a logout") << 2003 << -1 << "logout";
        QTest::newRow("409 after a security check") << 409 << -1 << "abnormal";
    }

    void playErrors()
    {
        QFETCH(int, errNo);
        QFETCH(int, state);
        QFETCH(QString, notice);
        FakeVideo video;
        video.playErrno = errNo;
        video.playError = QStringLiteral("refused %1").arg(errNo);
        const qint64 id = AddVideo(QStringLiteral("e.mp4"), video);
        if (notice == QLatin1String("logout"))
            m_hub->SetLogout(true, QString());
        if (notice == QLatin1String("abnormal"))
            m_hub->SetUserAbnormal(true, QStringLiteral("U"));
        // -1 is none of the states the error rows lead to, so finding it again shows that nothing
        // was written over it.
        m_hub->SetPlayState(-1, QStringLiteral("before"));
        QString error;
        QVERIFY(Play(id, &error).isEmpty());
        // The caller gets the error text in every row, even where the hub keeps its old state and
        // message.
        QCOMPARE(error, video.playError);
        QString message;
        QCOMPARE(m_hub->GetPlayState(&message), state);
        QCOMPARE(message, state == -1 ? QStringLiteral("before") : video.playError);
    }

    void unknownPickCodeSendsNothing()
    {
        m_hub->SetPlayState(5, QStringLiteral("kept"));
        QString data;
        QString error;
        // No file in the player's list has this id, so there is no pick code to ask with. The call
        // ends before the network and state 5 stays.
        m_requester->GetVideoPlay(QStringLiteral("999999"), &data, &error);
        QVERIFY(m_service.Requests().isEmpty());
        QCOMPARE(m_hub->GetPlayState(), 5);
    }

    // An untranscoded video plays once its job reaches the front; a VIP push jumps the queue.
    void transcodingQueue()
    {
        FakeVideo video;
        video.transcoded = false;
        const qint64 id = AddVideo(QStringLiteral("raw.avi"), video);
        // Playing too early is refused with state 3, the same state that error 409 leads to in the
        // table above.
        QVERIFY(Play(id).isEmpty());
        QCOMPARE(m_hub->GetPlayState(), 3);

        const QString sha1 = m_api.Sha1(id);
        TranscodeInfo info;
        // Each check moves the fake's queue on by one place: the count is 3, then 2, then 1 with
        // priority 1 after the push, and then the status turns to 2 and the video plays. One more
        // check anywhere would shift the numbers after it.
        QCOMPARE(m_requester->CheckTranscodeJob(sha1, &info), 0);
        QCOMPARE(info.status, 1);
        QCOMPARE(info.count, 3);
        QCOMPARE(m_requester->CheckTranscodeJob(sha1, &info), 0);
        QCOMPARE(info.count, 2);
        QVERIFY(m_requester->PushTranscode(m_api.PickCode(id)));
        QCOMPARE(m_requester->CheckTranscodeJob(sha1, &info), 0);
        QCOMPARE(info.priority, 1);
        QCOMPARE(info.count, 1);
        QCOMPARE(m_requester->CheckTranscodeJob(sha1, &info), 0);
        QCOMPARE(info.status, 2);
        QVERIFY(!Play(id).isEmpty());
        QCOMPARE(m_api.PlayerRecord().vipPushed, QStringList{m_api.PickCode(id)});
    }

    void untranscodedIds_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("ids");
        // The id list already holds "7" when the call is made, so of the two ids in the reply only
        // "5" is added, at the end.
        QTest::newRow("texts, one already known")
            << Json("{'state':1,'count':2,'data':['5','7']}") << 0 << 2 << QStringList{"7", "5"};
        // 3000000000123 does not fit into 32 bits, and it has to become plain digits, neither cut
        // nor in exponent form.
        QTest::newRow("64-bit numbers") << Json("{'state':1,'count':1,'data':[3000000000123]}") << 0
                                        << 1 << QStringList{"7", "3000000000123"};
        // Only the number 1 counts as a good state here. With true the call still returns 0, but
        // the count stays at -1 and no id is added.
        QTest::newRow("state true is not 1")
            << Json("{'state':true,'count':1,'data':['9']}") << 0 << -1 << QStringList{"7"};
        QTest::newRow("service error") << QByteArray("{}") << -1 << -1 << QStringList{"7"};
    }

    void untranscodedIds()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        QFETCH(int, count);
        QFETCH(QStringList, ids);
        // The canned reply takes the place of the fake's own route, which the last line of the
        // test puts back.
        m_api.Answer("POST", "/pc/video/is_transcoded", reply, result == 0 ? 200 : 502);
        int outCount = -1;
        QStringList outIds{"7"};
        QCOMPARE(m_requester->GetUntranscodedFiles(QStringLiteral("1"), &outCount, &outIds),
                 result);
        QCOMPARE(outCount, count);
        QCOMPARE(outIds, ids);
        const FakeRequest request = m_api.RequestsTo("POST", "/pc/video/is_transcoded").last();
        QCOMPARE(request.form.value("fid"), QStringLiteral("1"));
        QCOMPARE(request.form.value("user_id"), QStringLiteral("10001"));
        m_api.Play().AddRoutes(m_service);
    }

    void supervision_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("clear") << 0 << false;
        // A code other than 0 is not enough to block: 430004 comes back with its message, yet the
        // method answers false.
        QTest::newRow("430004 does not block") << 430004 << false;
        QTest::newRow("2002 blocks") << 2002 << true;
    }

    void supervision()
    {
        QFETCH(int, code);
        QFETCH(bool, blocked);
        const QVariantMap review{{"code", code},
                                 {"msg", code ? QStringLiteral("内容审核中") : QString()},
                                 {"appeal_unique_ids", "a1,a2"},
                                 {"label", "L"}};
        const qint64 id
            = m_api.AddFile(QStringLiteral("s.mp4"), "s", m_folder, {{"supervision", review}});
        int outCode = -1;
        QString message;
        QString appealIds;
        QString label;
        QCOMPARE(m_requester->CheckSupervision(
                     m_api.PickCode(id), &outCode, &message, &appealIds, &label),
                 blocked);
        // Code, message, appeal ids and label are filled in whether or not the file is blocked.
        QCOMPARE(outCode, code);
        QCOMPARE(message, review.value("msg").toString());
        QCOMPARE(appealIds, QStringLiteral("a1,a2"));
        QCOMPARE(label, QStringLiteral("L"));
        // Without a pick code the answer is false, so nothing counts as blocked.
        QVERIFY(!m_requester->CheckSupervision(QString(), &outCode, &message, &appealIds, &label));
    }

    void subtitleSyncTime_data()
    {
        QTest::addColumn<QVariant>("syncTime");
        QTest::addColumn<int>("read");
        QTest::newRow("a text") << QVariant(QStringLiteral("1500")) << 1500;
        QTest::newRow("a number") << QVariant(1500) << 1500;
        // The player negates the time; the lowest int has no negation.
        QTest::newRow("lowest int") << QVariant(QStringLiteral("-2147483648")) << -2147483647;
    }

    void subtitleSyncTime()
    {
        QFETCH(QVariant, syncTime);
        QFETCH(int, read);
        FakeVideo video;
        video.subtitles = {{QStringLiteral("s1"), "zh", "中文", "srt", "a", "61", syncTime},
                           {QStringLiteral("s2"), "en", "English", "ass", "b", "62", 0}};
        video.autoloadSid = QStringLiteral("s2");
        const qint64 id = AddVideo(QStringLiteral("sub.mkv"), video);
        // One entry stands in the list beforehand. The size of 2 afterwards shows that the call
        // replaces the list instead of adding to it.
        QList<SubtitleInfo> list{SubtitleInfo()};
        QCOMPARE(m_requester->GetSubtitleList(m_api.PickCode(id), &list), 1);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).syncTime, read);
        QCOMPARE(list.at(0).fileId, QStringLiteral("61"));
        QVERIFY(!list.at(0).selected);
        // autoloadSid names s2, so the mark belongs on the second entry and not on the first.
        QVERIFY(list.at(1).selected);
        QCOMPARE(list.at(1).type, QStringLiteral("ass"));
    }

    // The file's address lies on a foreign host: it gets no cookie.
    void subtitleDownload()
    {
        FakeVideo video;
        const QString url = SubtitleUrl(QStringLiteral("d.mp4"), &video);
        QVERIFY(!url.isEmpty());
        const QString path = m_requester->DownloadSubtitle(url);
        QVERIFY(path.endsWith(QStringLiteral("/Vynsubtile.srt")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), video.subtitles.first().content);
        // The listing request came earlier, so the newest one is the download itself.
        const FakeRequest fetched = m_service.Requests().last();
        QCOMPARE(fetched.host, FakePlay::MediaHost());
        QVERIFY(fetched.Header("cookie").isEmpty());

        // A failed fetch and an empty address both give an empty path, which is how a caller
        // learns that there is no file.
        m_service.SetFault("GET", FakePlay::MediaHost(), "/*", FakeFault::WithStatus(404));
        QCOMPARE(m_requester->DownloadSubtitle(url), QString());
        QCOMPARE(m_requester->DownloadSubtitle(QString()), QString());
    }

    // Where no private folder of ours stands, the subtitle is not written at
    // all: not through a link into another folder, nor beside the program.
    void subtitleNotWrittenThroughALink()
    {
        FakeVideo video;
        const QString url = SubtitleUrl(QStringLiteral("l.mp4"), &video);
        QVERIFY(!url.isEmpty());
        const QString place
            = SettingManager::GetInstance()->GetUserDataPath() + QStringLiteral("private");
        // An earlier download may have made this folder, and the link cannot be created while
        // something else has its name.
        QDir(place).removeRecursively();
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        QVERIFY(QFile::link(elsewhere.path(), place));

        QCOMPARE(m_requester->DownloadSubtitle(url), QString());
        // This removes the link and not the folder it points to, so the other folder can still be
        // looked into.
        QFile::remove(place);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
        // A relative name is looked up in the current directory, where a write without any folder
        // would land.
        QVERIFY(!QFile::exists(QStringLiteral("Vynsubtile.srt")));
        // The link alone refused it: once gone, the folder is made and written.
        QVERIFY(m_requester->DownloadSubtitle(url).endsWith(QStringLiteral("/Vynsubtile.srt")));
    }

    void subtitleChoices()
    {
        FakeVideo video;
        video.subtitles = {{QStringLiteral("s1"), "zh", "中文", "srt", "a", "61", 0}};
        const qint64 id = AddVideo(QStringLiteral("c.mp4"), video);
        const QString pickCode = m_api.PickCode(id);
        QString error;
        // The result is 1 on success, 0 when the pick code is empty, and -1 when the service
        // refuses, with its text in error.
        QCOMPARE(m_requester->SetUserSubtitle(pickCode, QStringLiteral("s1"), &error), 1);
        QCOMPARE(m_requester->SaveSubtitleSetting(pickCode, QStringLiteral("61"), -800, &error), 1);
        QCOMPARE(m_requester->SetUserSubtitle(QString(), QStringLiteral("s1"), &error), 0);
        QCOMPARE(
            m_requester->SetUserSubtitle(QStringLiteral("nosuch"), QStringLiteral("s1"), &error),
            -1);
        QCOMPARE(error, QStringLiteral("文件不存在"));
        // The list is fetched again, so both choices must have been stored under this pick code:
        // s1 as selected and its time as -800.
        QList<SubtitleInfo> list;
        m_requester->GetSubtitleList(pickCode, &list);
        QVERIFY(list.first().selected);
        QCOMPARE(list.first().syncTime, -800);
    }

    void audioTrackSync_data()
    {
        QTest::addColumn<int>("syncMs");
        QTest::addColumn<QString>("sent");
        // The time goes out in whole seconds, rounded to the nearest: 1.6 gives 2 and -1.6 gives
        // -2, where cutting the fraction would give 1 and -1. A sync as small as 50 ms leaves the
        // field out.
        QTest::newRow("50 ms is no sync") << 50 << "";
        QTest::newRow("1,600 ms rounds to 2 s") << 1600 << "2";
        QTest::newRow("-1,600 ms") << -1600 << "-2";
    }

    void audioTrackSync()
    {
        QFETCH(int, syncMs);
        QFETCH(QString, sent);
        const qint64 id = AddVideo(QStringLiteral("t.mp4"), FakeVideo());
        m_hub->SetAudioTrack(1);
        m_hub->SetAudioSync(syncMs);
        // The call takes no arguments: file, track and sync come from the hub, so AddVideo and
        // both setters have to run first.
        QVERIFY(m_requester->SetUserAudioTrack());
        const FakeRequest request = m_api.RequestsTo("POST", "/pc/video/user_multitrack").last();
        // A missing field also reads as an empty text, so only contains tells whether sync_time
        // was sent at all.
        QCOMPARE(request.form.contains("sync_time"), !sent.isEmpty());
        QCOMPARE(request.form.value("sync_time"), sent);
        const FakeVideoChoice choice = m_api.PlayerRecord().choices.value(m_api.PickCode(id));
        QCOMPARE(choice.track, 1);
    }

    void definitionBecomesTheUsersDefault()
    {
        QCOMPARE(m_requester->SetDefinition(3), 0);
        QCOMPARE(m_api.PlayerRecord().definition, 3);
        // The video is added after the choice was made, which shows that the choice belongs to the
        // user and not to one file.
        const qint64 id = AddVideo(QStringLiteral("u.mp4"), FakeVideo());
        QCOMPARE(OpenPlayData(Play(id)).value("user_def").toInt(), 3);
        // The choice sits in the fake's player record, which init does not touch, so it is set to
        // 0 for the tests that follow.
        m_requester->SetDefinition(0);
    }

    void watchHistory()
    {
        const qint64 id = AddVideo(QStringLiteral("h.mp4"), FakeVideo());
        const QString pickCode = m_api.PickCode(id);
        // A negative position is dropped before the network: the call answers 0 and sends nothing.
        QCOMPARE(m_requester->UpdatePlayHistory(pickCode, -1, false), 0);
        QVERIFY(m_service.Requests().isEmpty());

        int time = -1;
        bool watchEnd = true;
        QCOMPARE(m_requester->GetPlayHistory(pickCode, &time, &watchEnd), 0);
        QCOMPARE(time, -1); // never watched
        QCOMPARE(m_requester->UpdatePlayHistory(pickCode, 120, true), 0);
        QCOMPARE(m_requester->GetPlayHistory(pickCode, &time, &watchEnd), 0);
        QCOMPARE(time, 120);
        QVERIFY(watchEnd);

        QList<CFileNode *> list;
        QCOMPARE(m_requester->GetPlayHistoryList(&list), 0);
        QVERIFY(!list.isEmpty());
        QCOMPARE(list.first()->GetPickCode(), pickCode);
        QCOMPARE(list.first()->GetLastPosition(), 120);
        // The record id is copied out before the nodes go, because the deletion below works by
        // record id and not by pick code. The nodes of the list are the caller's to delete.
        const QString recordId = list.first()->GetHistoryId();
        qDeleteAll(list);
        QCOMPARE(m_requester->DeletePlayHistory(recordId), 0);
        QVERIFY(m_api.PlayerRecord().history.isEmpty());
        // Gives ClearPlayHistory a record to remove; without it the last check would hold even if
        // the call did nothing.
        m_requester->UpdatePlayHistory(pickCode, 5, false);
        QCOMPARE(m_requester->ClearPlayHistory(), 0);
        QVERIFY(m_api.PlayerRecord().history.isEmpty());
    }

    void historyRecord_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("playLong");
        QTest::addColumn<bool>("playedEnd");
        // -5 is raised to 0 and 0.4 is cut to 0. Position 0 in a length of 0 counts as ended,
        // although the service says false.
        QTest::newRow("negative time, under a second long")
            << Json("{'current_time':-5,'play_long':0.4,'played_end':false}") << 0 << 0 << true;
        // The fraction of the length is cut and not rounded: 100.7 becomes 100.
        QTest::newRow("half way") << Json(
            "{'current_time':50,'play_long':100.7,'played_end':false}")
                                  << 50 << 100 << false;
        QTest::newRow("the service says ended")
            << Json("{'current_time':10,'play_long':100,'played_end':true}") << 10 << 100 << true;
        // Converting 1e300 straight to an int is undefined in C++, so the length has to be limited
        // to INT_MAX first.
        QTest::newRow("length beyond int")
            << Json("{'current_time':10,'play_long':1e300,'played_end':false}") << 10 << INT_MAX
            << false;
    }

    void historyRecord()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, position);
        QFETCH(int, playLong);
        QFETCH(bool, playedEnd);
        m_api.Answer(
            "GET", "/pc/history/list", "{\"state\":true,\"data\":{\"list\":[" + record + "]}}");
        QList<CFileNode *> list;
        QCOMPARE(m_requester->GetPlayHistoryList(&list), 0);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first()->GetLastPosition(), position);
        QCOMPARE(list.first()->GetPlayLong(), playLong);
        QCOMPARE(list.first()->IsPlayedEnd(), playedEnd);
        qDeleteAll(list);
        // Registers the fake's own history routes again in place of the canned list.
        AddWatchHistoryRoutes(m_service);
    }

    void deleteFiles_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("result");
        // One call takes at most 1000 ids. The ids are made up, so the service refuses them and
        // the result is 0 after one request. 1001 ids give 0 as well, but no request leaves. An
        // empty list gives 1 without a request.
        QTest::newRow("1000 ids: one request") << 1000 << 1 << 0;
        QTest::newRow("1001 ids: refused here") << 1001 << 0 << 0;
        QTest::newRow("none: nothing to do") << 0 << 0 << 1;
    }

    void deleteFiles()
    {
        QFETCH(int, count);
        QFETCH(int, requests);
        QFETCH(int, result);
        QStringList ids;
        for (int i = 0; i < count; ++i)
            ids << QString::number(900000 + i);
        QString error;
        QCOMPARE(m_requester->DeleteFiles(ids, &error), result);
        QCOMPARE(m_api.RequestsTo("POST", "/pc/rb/delete").size(), requests);
        // No request was sent in this case, so the text comes from the player itself.
        if (count > 1000)
            QCOMPARE(error, QStringLiteral("删除文件(夹)个数不能超过1000!"));
    }

    void deleteMovesIntoTheRecycleBin()
    {
        const qint64 first = m_api.AddFile(QStringLiteral("x.mp4"), "x", m_folder);
        const qint64 second = m_api.AddFile(QStringLiteral("y.mp4"), "y", m_folder);
        QString error;
        QCOMPARE(
            m_requester->DeleteFiles({QString::number(first), QString::number(second)}, &error), 1);
        // The lambda returns the bin by value, so the checks below work on a copy.
        const QList<FakeRecycled> bin = m_service.Edit(
            [](FakeState &state) { return state.Record(FakePlayerApi::kUserId).recycleBin; });
        // This counts the whole bin, so it holds only while no earlier test deletes a file that
        // exists.
        QCOMPARE(bin.size(), 2);
        QCOMPARE(bin.first().formerParentId, m_folder);
        // The first file is in the bin by now, so a second delete finds nothing under its id.
        QCOMPARE(m_requester->DeleteFiles({QString::number(first)}, &error), 0);
        QCOMPARE(error, QStringLiteral("文件不存在"));
    }

    void detailInfor()
    {
        const qint64 inner = m_api.AddFolder(QStringLiteral("季一"), m_folder);
        const qint64 id = m_api.AddFile(QStringLiteral("e01.mkv"), "episode", inner);
        CFileNode node;
        node.SetId(QString::number(id));
        // A made-up parent, which the reply must overwrite with the id of the folder that really
        // holds the file.
        node.SetParentId(QStringLiteral("666_Vyn"));
        QCOMPARE(m_requester->GetDetailInfor(&node), 1);
        QCOMPARE(node.GetName(), QStringLiteral("e01.mkv"));
        QCOMPARE(node.GetPickCode(), m_api.PickCode(id));
        QCOMPARE(node.GetSha1(), m_api.Sha1(id));
        QCOMPARE(node.GetParentId(), QString::number(inner));

        // A body that is not JSON gives -1 and leaves the node without a name.
        m_service.SetFault("GET", "webapi", "/pc/category/get", FakeFault::NotJsonBody());
        CFileNode other;
        other.SetId(QString::number(id));
        QCOMPARE(m_requester->GetDetailInfor(&other), -1);
        QCOMPARE(other.GetName(), QString());
    }

    // Three seconds after a check the last answer stands without a request.
    void onlineCheck()
    {
        qint64 now = 1'700'000'000'000;
        // The source reads now by reference, so adding to it moves the player's clock.
        Clock::SetSourceForTest([&now] { return now; });
        QVERIFY(m_requester->IsNetworkOnline());
        m_service.SetFault("GET", "uplb", "/3.0/getuploadinfo.php", FakeFault::WithStatus(503));
        // The fault is already set, so true can only be the kept answer here. After 3000 + 2000 =
        // 5000 ms a second request goes out and meets the 503.
        now += 3000;
        QVERIFY(m_requester->IsNetworkOnline());
        QCOMPARE(m_service.Requests().size(), 1);
        now += 2000;
        QVERIFY(!m_requester->IsNetworkOnline());
        QCOMPARE(m_service.Requests().size(), 2);
    }
};

VYN_TEST_MAIN(TestPlayerRequester)
#include "tst_playerrequester.moc"
