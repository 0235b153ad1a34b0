/*
 * Drives the transcoding prompt and the subtitle settings dialog through their widgets and checks
 * what they show, what they store and which requests reach the fake service. The dialogs take
 * their input from shared singletons (DataCenter, Lyrics, SettingManager), so a test sets the
 * state it depends on first and builds the dialog afterwards. initTestCase must have run before
 * that: it creates the one video whose id, pick code and SHA-1 the tests rely on. Values left in
 * the singletons, and requests logged by the fake, carry over from one test to the next.
 */
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/Lyrics.h"
#include "player/SettingManager.h"
#include "player/controls/CLabelButton.h"
#include "player/window/CUpgrateVipDlg.h"
#include "player/window/SubtitleSetWnd.h"
#include "resources/VynResources.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/TestMain.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTextDocument>

using player::CUpgrateVipDlg;
using player::DataCenter;
using player::Lyrics;
using player::SettingManager;
using player::SubtitleSetWnd;
using player::TranscodeInfo;

namespace {
const QString kSync = QStringLiteral("/pc/video/user_subtitle_set");

// Answers with pure red whatever colour it is given. Red differs from the white default, so a
// stored choice can be told from no change.
QColor PickRed(const QColor &)
{
    return QColor(255, 0, 0);
}
} // namespace

// The transcoding prompt and the subtitle settings dialog against the fake.
class TestPlayerDialogs : public QObject
{
    Q_OBJECT

    FakePlayerApi m_api;
    DataCenter *m_hub = DataCenter::GetInstance();
    Lyrics *m_lyrics = Lyrics::GetInstance();
    // Both identify the one video on the fake drive and are filled by initTestCase.
    QString m_fileId;
    QString m_sha1;

    // Publishes a job state in the hub as the dialogs will read it. Leaving fileId empty means the
    // test's own video; a different id is passed to publish a state the prompt must ignore.
    void SetState(int count, int time, int priority, int status, const QString &fileId = {})
    {
        TranscodeInfo info;
        info.fileId = fileId.isEmpty() ? m_fileId : fileId;
        info.count = count;
        info.time = time;
        info.priority = priority;
        info.status = status;
        m_hub->SetTranscodeInfo(info);
    }

    // Counts the sync posts logged since the fake started, so a test has to compare it with a
    // count taken earlier.
    int SyncRequests() { return m_api.RequestsTo("POST", kSync.toUtf8()).size(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        InitVynResources();
        const qint64 folder = m_api.AddFolder(QStringLiteral("视频"));
        const qint64 id = m_api.AddFile(QStringLiteral("片.mp4"), "video", folder);
        FakeVideo video;
        video.transcoded = false;
        m_api.SetVideo(id, video);
        m_fileId = QString::number(id);
        m_sha1 = m_api.Sha1(id);
        // The current file's pick code and SHA-1 reach the hub through this list;
        // closingStoresAChangedSync later expects this pick code in the stored request.
        player::CDirNode list;
        list.SetId(QString::number(folder));
        player::CFileNode file;
        file.SetId(m_fileId);
        file.SetPickCode(m_api.PickCode(id));
        file.SetSha1(m_sha1);
        list.AddChild(&file);
        m_hub->SetPlayList(list);
        m_hub->SetCurrentFileId(m_fileId);
        // Stays installed for the whole run, so each colour choice made through a dialog here ends
        // in red.
        SubtitleSetWnd::SetColorPickerForTest(PickRed);
    }

    void prompt_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("priority");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("buttonShown");
        // The time is in seconds and the title shows whole minutes with the rest dropped: 125
        // gives 2, and 200 in a row below gives 3.
        QTest::newRow("queued: 3 people, 2 minutes")
            << 3 << 125 << 0 << 1 << "前方排队3人，预计2分钟后开始转码"
            << "VIP加速转码" << true;
        // The sped-up label needs both priority 1 and status 3; the next row has status 3 with
        // priority 0 and keeps the offer.
        QTest::newRow("being sped up") << 1 << 60 << 1 << 3 << "前方排队1人，预计1分钟后开始转码"
                                       << "正在加速" << true;
        QTest::newRow("status 3 without priority keeps the button")
            << 2 << 200 << 0 << 3 << "前方排队2人，预计3分钟后开始转码"
            << "VIP加速转码" << true;
        // Status 127 turns the prompt into a failure notice whose button offers the download
        // instead.
        QTest::newRow("failed") << 0 << 0 << 0 << 127 << "转码失败"
                                << "下载文件" << true;
        // Status 125 leaves the title empty and hides the button, but the hidden button still
        // carries its usual text, which is compared too.
        QTest::newRow("too large") << 0 << 0 << 0 << 125 << ""
                                   << "VIP加速转码" << false;
    }

    void prompt()
    {
        QFETCH(int, count);
        QFETCH(int, time);
        QFETCH(int, priority);
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(bool, buttonShown);
        SetState(count, time, priority, status);
        // With nothing left to transcode in the folder the batch row must stay hidden, which is
        // checked below.
        m_hub->SetUntranscodedCount(0);
        CUpgrateVipDlg dialog(m_fileId);
        // A child widget reports isVisible only while its window is shown, so the button check
        // below needs this call.
        dialog.show();
        // The title is rich text; passing it through a document drops the markup and leaves the
        // wording to compare.
        QTextDocument document;
        document.setHtml(dialog.TitleLabel()->text());
        QCOMPARE(document.toPlainText(), title);
        QCOMPARE(dialog.ActionButton()->text(), button);
        QCOMPARE(dialog.ActionButton()->isVisible(), buttonShown);
        QCOMPARE(dialog.IsFailed(), status == 127);
        QVERIFY(dialog.BatchLabel()->isHidden());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("视频转码"));
        QCOMPARE(dialog.size(), QSize(500, 390));
    }

    void batchRowTicksThePushChoice()
    {
        SetState(3, 125, 0, 1);
        m_hub->SetUntranscodedCount(7);
        // Starts unticked, so the first click has to switch the choice on and the second off
        // again. Each click must reach the hub at once, without the dialog being closed.
        m_hub->SetPushTranscode(false);
        CUpgrateVipDlg dialog(m_fileId);
        dialog.show();
        QCOMPARE(dialog.BatchLabel()->text(),
                 QStringLiteral("将目录下7个未转码视频推送转码(一次最多50个)"));
        QTest::mouseClick(dialog.BatchCheck(), Qt::LeftButton);
        QVERIFY(m_hub->GetPushTranscode());
        // Type 1 is the ticked state of the check picture.
        QCOMPARE(dialog.BatchCheck()->GetType(), 1);
        QTest::mouseClick(dialog.BatchCheck(), Qt::LeftButton);
        QVERIFY(!m_hub->GetPushTranscode());
    }

    void doneJobClosesByItself()
    {
        SetState(3, 125, 0, 1);
        CUpgrateVipDlg dialog(m_fileId);
        dialog.show();
        // Status 2 means done. The test doesn't call UpdateState here, so the dialog has to notice
        // the change by itself while the macro below runs the event loop.
        SetState(0, 0, 0, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 5000);
    }

    void anotherFilesStateChangesNothing()
    {
        SetState(3, 125, 0, 1);
        CUpgrateVipDlg dialog(m_fileId);
        const QString shown = dialog.TitleLabel()->text();
        // Replaces the hub's state with one for a different file. Had the prompt taken it, the
        // title would speak of 9 people and 10 minutes.
        SetState(9, 600, 0, 1, QStringLiteral("other"));
        // Called directly so that the check doesn't depend on when the dialog next refreshes.
        dialog.UpdateState();
        QCOMPARE(dialog.TitleLabel()->text(), shown);
    }

    // The speed-up pushes the file and shows the queue the service now answers.
    void speedUpPushesAndRefreshes()
    {
        // The job starts with the same figures as the hub, 4 people and 240 seconds, so a title of
        // 1 person and 1 minute at the end shows that the prompt was refreshed after the push.
        FakeTranscodeJob job;
        job.count = 4;
        job.time = 240;
        job.advances = false;
        m_api.Play().SetTranscodeJob(m_sha1, job);
        SetState(4, 240, 0, 1);
        CUpgrateVipDlg dialog(m_fileId);
        dialog.show();
        QTest::mouseClick(dialog.ActionButton(), Qt::LeftButton);
        // Compares the whole record, so no test that runs earlier may push a file this way. There
        // is no waiting either: the click must have finished the push and the refresh when it
        // returns.
        QCOMPARE(m_api.PlayerRecord().vipPushed,
                 QStringList{m_api.PickCode(m_fileId.toLongLong())});
        QCOMPARE(m_hub->GetTranscodeInfo().priority, 1);
        QTextDocument document;
        document.setHtml(dialog.TitleLabel()->text());
        QCOMPARE(document.toPlainText(), QStringLiteral("前方排队1人，预计1分钟后开始转码"));
    }

    void greySpeedUpSendsNothing()
    {
        SetState(1, 60, 1, 3);
        // Earlier tests may have pushed already, so only the difference counts.
        const int pushes = m_api.RequestsTo("POST", "/pc/ufile/video_push").size();
        CUpgrateVipDlg dialog(m_fileId);
        dialog.show();
        QTest::mouseClick(dialog.ActionButton(), Qt::LeftButton);
        QCOMPARE(m_api.RequestsTo("POST", "/pc/ufile/video_push").size(), pushes);
        QVERIFY(dialog.isVisible());
    }

    void syncSliderFollowsTheOffset()
    {
        // The slider moves in steps of 100 against the sign of the offset: -1550 becomes 15, with
        // the half step dropped, and the label shows 1.5. Opening the dialog also writes the
        // rounded value back, hence -1500 below.
        m_lyrics->SetOffset(-1550);
        SubtitleSetWnd dialog;
        QCOMPARE(dialog.SyncSlider()->value(), 15);
        QCOMPARE(dialog.SyncLabel()->text(), QStringLiteral("字幕同步(1.5)"));
        QCOMPARE(m_lyrics->GetOffset(), -1500);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("字幕设置"));
    }

    void firstOpeningStoresTheDefaults()
    {
        SettingManager *settings = SettingManager::GetInstance();
        // Invalid values make both settings look as if they had never been stored.
        settings->SetValue(QStringLiteral("subtitle_size"), QVariant());
        settings->SetValue(QStringLiteral("subtitle_color"), QVariant());
        SubtitleSetWnd dialog;
        // Reads the raw setting rather than GetSubtitleSize, to prove that the default was written
        // and not merely returned by the getter.
        QCOMPARE(settings->GetValue(QStringLiteral("subtitle_size")).toInt(), 25);
        QCOMPARE(settings->GetSubtitleColor(), QColor(Qt::white));
        QCOMPARE(dialog.SizeSlider()->value(), 25);
        QCOMPARE(dialog.SizeLabel()->text(), QStringLiteral("字幕大小(25px)"));
        QCOMPARE(dialog.Swatch()->styleSheet(),
                 QStringLiteral("#labelClr{background-color:#ffffffff;border:1px solid #cccccc;}"));
    }

    void sizeColourAndResetAreStored()
    {
        SettingManager *settings = SettingManager::GetInstance();
        SubtitleSetWnd dialog;
        // The spies are attached after construction, so signals sent while the dialog was being
        // built are not recorded.
        QSignalSpy sizes(&dialog, &SubtitleSetWnd::changeSubtitleSize);
        QSignalSpy colours(&dialog, &SubtitleSetWnd::changeSubtitleColor);
        dialog.SizeSlider()->setValue(40);
        QCOMPARE(settings->GetSubtitleSize(), 40);
        QCOMPARE(sizes.last().first().toInt(), 40);
        // The slot is called directly, and its colour comes from PickRed.
        dialog.on_btnselFont_clicked();
        QCOMPARE(settings->GetSubtitleColor(), QColor(255, 0, 0));
        QCOMPARE(colours.last().first().value<QColor>(), QColor(255, 0, 0));
        // Slider -20 times -100 gives an offset of 2000.
        dialog.SyncSlider()->setValue(-20);
        QCOMPARE(m_lyrics->GetOffset(), 2000);
        dialog.on_btnDefault_clicked();
        QCOMPARE(settings->GetSubtitleSize(), 25);
        QCOMPARE(settings->GetSubtitleColor(), QColor(Qt::white));
        QCOMPARE(m_lyrics->GetOffset(), 0);
        QCOMPARE(sizes.last().first().toInt(), 25);
        QCOMPARE(colours.last().first().value<QColor>(), QColor(Qt::white));
        // Reset emits both even when the values were already the defaults.
        const int sizeCount = sizes.size();
        const int colourCount = colours.size();
        dialog.on_btnDefault_clicked();
        QCOMPARE(sizes.size(), sizeCount + 1);
        QCOMPARE(colours.size(), colourCount + 1);
    }

    // Only a close with a changed offset, a loaded subtitle and a current file is stored.
    void closingStoresAChangedSync_data()
    {
        QTest::addColumn<int>("moveTo");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("sent");
        // With detour the slider visits 7 before it goes to moveTo. Ending at the starting value
        // must send nothing, so it is the final offset that counts and not the fact of a move.
        QTest::addColumn<bool>("detour");
        QTest::newRow("unchanged") << 0 << false << "sub1" << false << false;
        QTest::newRow("moved and back") << 0 << false << "sub1" << false << true;
        QTest::newRow("changed, Escape") << 12 << true << "sub1" << false << false;
        QTest::newRow("changed, no subtitle") << 12 << false << "" << false << false;
        QTest::newRow("changed, closed") << 12 << false << "sub1" << true << false;
    }

    void closingStoresAChangedSync()
    {
        QFETCH(int, moveTo);
        QFETCH(bool, escape);
        QFETCH(QString, subtitle);
        QFETCH(bool, sent);
        QFETCH(bool, detour);
        // Must be set before the dialog is built, because the offset found on opening is the one
        // that later counts as unchanged.
        m_lyrics->SetOffset(0);
        m_lyrics->SetSubtitleFileId(subtitle);
        const int before = SyncRequests();
        SubtitleSetWnd dialog;
        dialog.show();
        if (detour)
            dialog.SyncSlider()->setValue(7);
        dialog.SyncSlider()->setValue(moveTo);
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
        // Read right after the close, so the post has to be complete by the time close returns.
        QCOMPARE(SyncRequests(), before + (sent ? 1 : 0));
        if (sent) {
            const FakeRequest request = m_api.RequestsTo("POST", kSync.toUtf8()).last();
            QCOMPARE(request.form.value("pick_code"), m_api.PickCode(m_fileId.toLongLong()));
            // The request carries the opposite sign of the offset: slider 12 sets the offset to
            // -1200 and is sent as 1200.
            QCOMPARE(request.form.value("sync_time"), QStringLiteral("1200"));
        }
        // Escape keeps the new offset for this run.
        QCOMPARE(m_lyrics->GetOffset(), moveTo * -100);
    }
};

// A class with Q_OBJECT in a source file needs its moc output included below the class, or the
// meta object is missing when linking.
VYN_TEST_MAIN(TestPlayerDialogs)
#include "tst_playerdialogs.moc"
