/*
 * Drives a real photo window inside the test process: a fake main client sends it encoded picture
 * lists, it fetches pictures from a fake service, and its replies come back to the fake client.
 * Init gives each row a new window and a new connection, while the service, the hub and the main
 * client's lock last for the whole suite. Most rows wait for the CMD_READ_COMPLETED reply, which
 * tells that a list record was handled, and then call the window's slots directly and compare
 * list, index, title, tip and replies.
 */
#include "common/CompanionRecords.h"
#include "common/widgets/CTipWindow.h"
#include "photo/CControlPanel.h"
#include "photo/CFileThumbThread.h"
#include "photo/CImageView.h"
#include "photo/CLabelButton.h"
#include "photo/MainWindow.h"
#include "photo/MyMessageBox.h"
#include "photo/PhotoDataCenter.h"
#include "photo/PhotoResources.h"
#include "player/DataCenter.h"
#include "testing/fakemain/FakeMain.h"
#include "testing/fakemain/MainLockHolder.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/TestPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

using photo::CFileThumbThread;
using photo::MainWindow;
using photo::PhotoDataCenter;

namespace {
// Only an upper limit: the waiting macros return as soon as their condition holds, so the full
// time is spent only by a failing row.
constexpr int kWaitMs = 20000;
// Rows pick sizes on both sides of this: a listed size up to it is fetched whole, and 2 MiB opens
// as a thumbnail.
constexpr qint64 kMiB = 1048576;

// Entries without a hash: the fetcher never fetches them.
QList<PhotoFileInfo> Plain(int count, const QString &prefix = QStringLiteral("p"))
{
    // The prefix goes into the ids only. Plain(2, "q") gives the ids q0 and q1, but the names are
    // 照片0.jpg and 照片1.jpg for every prefix, so two different lists can show the same title.
    QList<PhotoFileInfo> entries;
    for (int i = 0; i < count; ++i)
        entries.append(
            {prefix + QString::number(i), QStringLiteral("照片%1.jpg").arg(i), {}, {}, 100});
    return entries;
}
} // namespace

// The photo viewer's window in the test's process, fed by the fake main
// client, fetching from the fake service.
class TestPhotoWindow : public QObject
{
    Q_OBJECT

    FakePlayerApi m_api;
    // Not recreated between rows, unlike the window and the fake client, so init does not reset
    // what it holds.
    PhotoDataCenter *m_hub = PhotoDataCenter::GetInstance();
    // Created in init and deleted in cleanup, as is m_main, so neither may be used from
    // initTestCase.
    MainWindow *m_window = nullptr;
    FakeMain *m_main = nullptr;
    // The main client runs for the whole suite: the window's watch would
    // otherwise close it at its first tick, before a slow row has ended.
    MainLockHolder m_mainLock;
    // Read once from the login data in initTestCase and copied into each header.
    QString m_cookie;
    // The folder on the fake drive that Upload fills. Rows with uploaded pictures send its number
    // as the folder id.
    qint64 m_folder = 0;

    // Fills everything but the entries themselves. SendPhotoList gets those separately, and a row
    // that encodes a record by hand must set them. An empty list is allowed, since value(0) then
    // gives a default entry where first() would not be valid. firstChunk is 1, so the record
    // starts a new list unless the caller clears it.
    PhotoListInfo Header(const QString &folder, const QList<PhotoFileInfo> &entries)
    {
        PhotoListInfo header;
        header.userId = QString::number(FakePlayerApi::kUserId);
        header.cookie = m_cookie;
        header.folderId = folder;
        header.first = entries.value(0);
        header.firstChunk = 1;
        header.clientVersion = QStringLiteral("2.0.10.2");
        return header;
    }

    void Send(const QString &folder, const QList<PhotoFileInfo> &entries)
    {
        m_main->SendPhotoList(Header(folder, entries), entries);
    }

    // A picture of the fake's drive as the main client lists it.
    PhotoFileInfo Upload(const QString &name,
                         const QByteArray &content,
                         qint64 size = -1,
                         const QVariantMap &fields = {})
    {
        const qint64 id = m_api.AddFile(name, content, m_folder, fields);
        // A size of 0 or more changes only what the list claims, not the stored content. That way
        // a small picture can be listed as 2 MiB and take the path of a large one.
        return {QString::number(id),
                name,
                m_api.Sha1(id),
                m_api.PickCode(id),
                size < 0 ? content.size() : size};
    }

    // Filters all replies received so far, in order of arrival. The fake client is new in each
    // row, so counts start at zero there and grow with each further record sent.
    QList<SubAppInfo> RepliesOf(int command)
    {
        QList<SubAppInfo> found;
        for (const SubAppInfo &reply : m_main->Replies()) {
            if (reply.command == command)
                found.append(reply);
        }
        return found;
    }

    // Reads the first label below the tip, which must have one. The text can be read whether or
    // not the tip is showing.
    QString TipText() { return m_window->Tip()->findChild<QLabel *>()->text(); }

    QStringList Ids()
    {
        QStringList ids;
        for (const photo::PIC_ITEM &item : m_window->PictureList())
            ids.append(item.id);
        return ids;
    }

    // Confirms the next remove box once it runs, after running what the test
    // lets happen while it is open.
    void ConfirmNextBox(std::function<void()> meanwhile = {})
    {
        // Call this before OnRemove, which does not return until its box is closed: the timer
        // fires in the event loop that runs meanwhile. It fires once, so with no visible box after
        // 50 ms nothing is confirmed. The callback is captured by value because this method has
        // returned by then.
        QTimer::singleShot(50, this, [meanwhile] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<photo::MyMessageBox *>(widget);
                if (!box || !box->isVisible())
                    continue;
                // Must come before the click, while the box is still open and the removal
                // undecided.
                if (meanwhile)
                    meanwhile();
                // The click ends the box, so the walk stops here rather than go on through a list
                // of widgets that may no longer exist.
                QTest::mouseClick(box->ConfirmButton(), Qt::LeftButton);
                return;
            }
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        // Hooks and resources are set up once, before init creates the first window.
        photo::InstallPhotoHooks();
        InitPhotoResources();
        QMap<QString, QString> cookies;
        QString userId;
        player::DataCenter::GetInstance()->GetLoginInfo(&cookies, &userId);
        m_cookie = cookies.value(QStringLiteral("cookie"));
        m_folder = m_api.AddFolder(QStringLiteral("照片"));
        // Shortens the fetcher's pause between tries, so that a retry does not eat up the waiting
        // time of a row.
        CFileThumbThread::SetRetryPauseMsForTest(50);
        CTipWindow::SetTiming({10, 60000, 60000, 10, 10});
        QVERIFY(m_mainLock.Hold());
    }

    void init()
    {
        // The window is up before the fake client connects, and the row begins only once the
        // connection stands, so its first Send has somewhere to go.
        m_window = new MainWindow;
        m_window->show();
        m_main = new FakeMain(CompanionProgram::Photo);
        m_main->Connect();
        QTRY_VERIFY_WITH_TIMEOUT(m_main->IsConnected(), kWaitMs);
    }

    void cleanup()
    {
        // Runs after a failed row too, so a failure does not leave its window or connection to the
        // next one.
        delete m_main;
        delete m_window;
        // A row that lets the main client go brings it back for the next.
        if (m_mainLock.ChildPid() == 0)
            QVERIFY(m_mainLock.Hold());
    }

    void listArrivesInChunksInOrder()
    {
        // A record holds at most 1000 entries, so 1500 travel as two records of 1000 and 500. Each
        // is answered on its own, which is why two replies are expected for one list.
        const QList<PhotoFileInfo> entries = Plain(1500);
        Send(QStringLiteral("f1"), entries);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->PictureList().size(), 1500, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_READ_COMPLETED).size(), 2, kWaitMs);
        QCOMPARE(m_main->ListRecordsSent(), 2);
        QStringList expected;
        for (const PhotoFileInfo &entry : entries)
            expected.append(entry.id);
        // Comparing all ids in order shows that the second chunk was appended behind the first and
        // that nothing was lost or doubled at the seam.
        QCOMPARE(Ids(), expected);
        QCOMPARE(m_window->PictureList().at(7).name, QStringLiteral("照片7.jpg"));
        for (const SubAppInfo &reply : RepliesOf(CMD_READ_COMPLETED)) {
            QCOMPARE(reply.textA, QStringLiteral("f1"));
            QCOMPARE(reply.senderId,
                     QString::fromLatin1("e4a6c8f0b2d45f7a9c1e3b5d7f9a2c4e6b8d0f1a"));
        }
        // The hub must hold the same list as the window, with its total equal to the number of
        // children.
        player::CDirNode list;
        m_hub->GetDirNode(&list);
        QCOMPARE(list.GetChilds().size(), 1500);
        QCOMPARE(list.GetTotalCount(), 1500);
        // The title comes from the list entry, so it is there although an entry without a hash is
        // never fetched.
        QCOMPARE(m_window->TitleLabel()->text(), QStringLiteral("照片0.jpg"));
    }

    void exitInTheFolderField_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("closes");
        // The word closes the window wherever it stands in the folder field, but only in capitals:
        // "exit" is taken as an ordinary folder.
        QTest::newRow("EXIT") << "EXIT" << true;
        QTest::newRow("inside") << "abcEXITdef" << true;
        QTest::newRow("lower case") << "exit" << false;
    }

    void exitInTheFolderField()
    {
        QFETCH(QString, folder);
        QFETCH(bool, closes);
        Send(folder, Plain(2));
        if (closes) {
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), kWaitMs);
            // Gives a wrongly sent reply time to arrive. Without the pause the check for no
            // replies could pass simply by being too early.
            QTest::qWait(100);
            QVERIFY(RepliesOf(CMD_READ_COMPLETED).isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_READ_COMPLETED).size(), 1, kWaitMs);
            QVERIFY(m_window->isVisible());
        }
    }

    // A late chunk of another folder is dropped and still answered.
    void droppedChunkIsAnswered()
    {
        Send(QStringLiteral("f1"), Plain(3));
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_READ_COMPLETED).size(), 1, kWaitMs);
        PhotoListInfo late = Header(QStringLiteral("f2"), Plain(2, QStringLiteral("q")));
        // Zero marks the record as a continuation. With 1 it would start a new list and replace f1
        // instead of being dropped.
        late.firstChunk = 0;
        late.entries = Plain(2, QStringLiteral("q"));
        // Sent as one finished record, since SendPhotoList would make its own chunks from a header
        // and entries.
        m_main->SendRaw(late.Encode());
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_READ_COMPLETED).size(), 2, kWaitMs);
        // The answer names the folder of the dropped record, not the one on show.
        QCOMPARE(RepliesOf(CMD_READ_COMPLETED).last().textA, QStringLiteral("f2"));
        QCOMPARE(Ids(), QStringList({"p0", "p1", "p2"}));
    }

    void entryCountIsClamped_data()
    {
        QTest::addColumn<qint32>("count");
        QTest::addColumn<int>("read");
        // The count in the record is not taken at its word: 1001 is read as 1000, and -1 as an
        // empty list, which is still answered.
        QTest::newRow("over 1000") << qint32(1001) << 1000;
        QTest::newRow("below 0") << qint32(-1) << 0;
    }

    void entryCountIsClamped()
    {
        QFETCH(qint32, count);
        QFETCH(int, read);
        const QList<PhotoFileInfo> entries = Plain(1000);
        PhotoListInfo record = Header(QStringLiteral("f1"), entries);
        record.entries = entries;
        // The record is encoded with its true 1000 entries, then the four bytes of its count are
        // overwritten, lowest byte first. 1001 is 0x3E9 and becomes e9 03 00 00; -1 becomes four
        // times ff. The cast to unsigned keeps the shifts well defined for the negative value.
        QByteArray bytes = record.Encode();
        for (int i = 0; i < 4; ++i)
            bytes[4840 + i] = char((quint32(count) >> (8 * i)) & 0xff);
        m_main->SendRaw(bytes);
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_READ_COMPLETED).size(), 1, kWaitMs);
        QCOMPARE(m_window->PictureList().size(), read);
    }

    void newListRestoresTheWindow_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("minimised from normal") << false;
        QTest::newRow("minimised from maximised") << true;
    }

    void newListRestoresTheWindow()
    {
        QFETCH(bool, maximized);
        if (maximized)
            m_window->showMaximized();
        // Adds the minimised flag and keeps the maximised one. The new list must clear only the
        // former, so a window that was maximised comes back maximised and not at normal size.
        m_window->setWindowState(m_window->windowState() | Qt::WindowMinimized);
        Send(QStringLiteral("f1"), Plain(1));
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_READ_COMPLETED).size(), 1, kWaitMs);
        QVERIFY(!m_window->isMinimized());
        QCOMPARE(m_window->isMaximized(), maximized);
    }

    // The first picture shows once fetched; a new list empties cache, list and view.
    void firstPictureThenANewList()
    {
        const QByteArray content = TestPictures::Still(QSize(640, 480), "JPEG");
        const PhotoFileInfo picture = Upload(QStringLiteral("海边.jpg"), content);
        Send(QString::number(m_folder),
             {picture, Upload("山.png", TestPictures::Still({300, 200}, "PNG"))});
        // A new window shows the placeholder, so its end is the sign that the fetched picture has
        // reached the view.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->ImageView()->IsPlaceholder(), kWaitMs);
        QCOMPARE(m_window->ImageView()->DisplaySize(), QSize(640, 480));
        QCOMPARE(m_window->CurrentIndex(), 0);
        QCOMPARE(m_window->Mode(), 1);
        QCOMPARE(m_window->TitleLabel()->text(), QStringLiteral("海边.jpg"));
        // The cached file is named by the picture's id alone, without an extension, right behind
        // the folder path.
        const QString cached = m_window->OriginDir() + picture.id;
        QVERIFY(QFileInfo::exists(cached));
        Send(QStringLiteral("other"), Plain(2, QStringLiteral("n")));
        QTRY_COMPARE_WITH_TIMEOUT(Ids(), QStringList({"n0", "n1"}), kWaitMs);
        // Checked without waiting: once the new ids are in the list, the old cache file and the
        // old picture must already be gone.
        QVERIFY(!QFileInfo::exists(cached));
        QVERIFY(m_window->ImageView()->IsPlaceholder());
        QCOMPARE(m_window->TitleLabel()->text(), QStringLiteral("照片0.jpg"));
        // The new fetcher finds its first picture in the list; it never loads.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->CurrentIndex(), 0, kWaitMs);
        // Zooming stays disabled while only the placeholder is on show, even though a picture is
        // selected.
        QVERIFY(!m_window->Panel()->Button(QStringLiteral("larger"))->isEnabled());
    }

    void gifPlaysWhateverTheCase()
    {
        // The extension is in capitals, so a case-sensitive test for "gif" would show a still
        // picture and IsPlaying would be false.
        const PhotoFileInfo picture
            = Upload(QStringLiteral("动图.GIF"), TestPictures::AnimatedGif());
        Send(QString::number(m_folder), {picture});
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->ImageView()->IsPlaceholder(), kWaitMs);
        QVERIFY(m_window->ImageView()->IsPlaying());
        QCOMPARE(m_window->ImageView()->DisplaySize(), QSize(2, 2));
    }

    void hugePictureIsDecodedSmaller()
    {
        // Under 1 MiB as a JPEG, so it is fetched whole.
        const PhotoFileInfo picture
            = Upload(QStringLiteral("全景.jpg"), TestPictures::Still({10000, 5000}, "JPEG"));
        // Guards the row itself: a larger file would open as a thumbnail, and the size below would
        // then say nothing about decoding.
        QVERIFY(picture.size <= kMiB);
        Send(QString::number(m_folder), {picture});
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->ImageView()->IsPlaceholder(), kWaitMs);
        // The longer side is brought down to 8192 and the shape kept: 8192 / 10000 is 0.8192, and
        // 5000 x 0.8192 is 4096.
        QCOMPARE(m_window->ImageView()->DisplaySize(), QSize(8192, 4096));
    }

    // Large pictures open as thumbnails; the full size only on request.
    void fullSizeThenAwayAndBack()
    {
        // Both pictures are listed as 2 MiB whatever their real length, which makes the window
        // open them as thumbnails.
        const PhotoFileInfo first = Upload(
            QStringLiteral("大图1.png"), TestPictures::Still({1800, 1200}, "PNG"), 2 * kMiB);
        const PhotoFileInfo second = Upload(
            QStringLiteral("大图2.png"), TestPictures::Still({1900, 1200}, "PNG"), 2 * kMiB);
        Send(QString::number(m_folder), {first, second});
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->ImageView()->IsPlaceholder(), kWaitMs);
        // Mode 0 goes with the 800 pixel wide thumbnail, where a picture fetched whole has mode 1.
        // The origin button is enabled only as long as there is a full size left to ask for.
        QCOMPARE(m_window->Mode(), 0);
        QCOMPARE(m_window->ImageView()->DisplaySize().width(), 800);
        QVERIFY(m_window->Panel()->Button(QStringLiteral("origin"))->isEnabled());
        m_window->OnViewOrigin();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->ImageView()->DisplaySize(), QSize(1800, 1200), kWaitMs);
        QVERIFY(!m_window->Panel()->Button(QStringLiteral("origin"))->isEnabled());
        m_window->OnTurnPage(true);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_window->TitleLabel()->text(), QStringLiteral("大图2.png"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->ImageView()->IsPlaceholder(), kWaitMs);
        m_window->OnTurnPage(false);
        // Title and picture are awaited together, because either alone could still belong to the
        // step before.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->ImageView()->IsPlaceholder()
                                     && m_window->TitleLabel()->text()
                                            == QStringLiteral("大图1.png"),
                                 kWaitMs);
        // The request for the full size does not outlast the visit: coming back shows the
        // thumbnail again, though the full picture was on show before.
        QCOMPARE(m_window->Mode(), 0);
        QCOMPARE(m_window->ImageView()->DisplaySize().width(), 800);
    }

    void refusedPictureShowsItsToast()
    {
        // Attached to the file on the fake service, this makes it refuse the picture. The tip must
        // then carry the message and the code 2003 from here.
        const QVariantMap review{{"code", 2003},
                                 {"msg", QStringLiteral("该图片涉嫌违规")},
                                 {"appeal_unique_ids", "ap9"},
                                 {"label", "x"}};
        const PhotoFileInfo picture = Upload(QStringLiteral("违规.jpg"),
                                             TestPictures::Still({50, 50}, "JPEG"),
                                             -1,
                                             {{"supervision", review}});
        Send(QString::number(m_folder), {picture});
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->ImageView()->IsPlaceholder(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->Tip()->isVisible(), kWaitMs);
        QVERIFY(TipText().contains(QStringLiteral("该图片涉嫌违规")));
        QCOMPARE(m_window->Tip()->GetCode(), 2003);
        // The placeholder stands in for the refused picture.
        QVERIFY(!m_window->ImageView()->DisplaySize().isEmpty());
        // No bytes of a refused picture may be kept. QFileInfo gives 0 for a missing file as well,
        // so this holds for an empty file and for none.
        QCOMPARE(QFileInfo(m_window->OriginDir() + picture.id).size(), qint64(0));
        // The page is not opened by the window itself: it asks the main client with CMD_OPEN_URL
        // and names itself in textA.
        m_window->OpenAppealPage(QStringLiteral("http://www.vyn.example/?ct=appeal"));
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_OPEN_URL).size(), 1, kWaitMs);
        QCOMPARE(RepliesOf(CMD_OPEN_URL).first().textA, QStringLiteral("photoviewer"));
    }

    void setIndexOutsideDisablesFileButtons()
    {
        Send(QStringLiteral("f1"), Plain(3));
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_READ_COMPLETED).size(), 1, kWaitMs);
        m_window->OnSetIndex(1);
        QCOMPARE(m_window->CurrentIndex(), 1);
        QVERIFY(m_window->Panel()->Button(QStringLiteral("remove"))->isEnabled());
        // An index outside the list does not become the current one, which stays 1. It only
        // switches off the buttons that act on a picture, paging included.
        m_window->OnSetIndex(-1);
        QCOMPARE(m_window->CurrentIndex(), 1);
        for (const char *name : {"backward", "forward", "download", "remove"})
            QVERIFY(!m_window->Panel()->Button(QString::fromLatin1(name))->isEnabled());
    }

    void initialSize_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("size");
        // The rows fit 70 percent of the available size, capped at 1024 x 768. For 1920x1080 the
        // width 1344 is cut to 1024 and the height 756 stays. 503 instead of 504 is what cutting
        // off the fraction gives, as 720 * 0.7 falls just below 504 in double arithmetic.
        QTest::newRow("1280x720") << QSize(1280, 720) << QSize(896, 503);
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(1024, 756);
        QTest::newRow("2560x1440") << QSize(2560, 1440) << QSize(1024, 768);
    }

    void initialSize()
    {
        QFETCH(QSize, available);
        QTEST(MainWindow::InitialSize(available), "size");
    }

    void keys_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("zoom");
        // Zoom starts at 100 and moves by 10, so a row expecting 100 means the key is ignored. The
        // equals key needs Ctrl and nothing else, while Up still works with Shift and Down needs
        // no modifier.
        QTest::newRow("Ctrl+=") << int(Qt::ControlModifier) << int(Qt::Key_Equal) << 110;
        QTest::newRow("Ctrl+Shift+=")
            << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_Equal) << 100;
        QTest::newRow("=") << 0 << int(Qt::Key_Equal) << 100;
        QTest::newRow("Ctrl+-") << int(Qt::ControlModifier) << int(Qt::Key_Minus) << 90;
        QTest::newRow("Shift+Up") << int(Qt::ShiftModifier) << int(Qt::Key_Up) << 110;
        QTest::newRow("Down") << 0 << int(Qt::Key_Down) << 90;
    }

    void keys()
    {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        // Set directly, so the zoom can be tested without a list or a fetch.
        m_window->ImageView()->SetPixmap(QPixmap(10, 10));
        // Emitting the signal tests the window's own connection as well, and needs neither focus
        // nor a real key event.
        emit m_window->shortcut(Qt::KeyboardModifiers(modifiers), key);
        QTEST(m_window->ImageView()->Zoom(), "zoom");
    }

    void endTips()
    {
        Send(QStringLiteral("f1"), Plain(2));
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_READ_COMPLETED).size(), 1, kWaitMs);
        // The first picture is already selected when the reply arrives. Other rows rely on this
        // too before they page, download or remove.
        QCOMPARE(m_window->CurrentIndex(), 0);
        // Paging does not wrap around: at either end the index stays and only the tip changes.
        m_window->OnShortcut({}, Qt::Key_Left);
        QCOMPARE(TipText(), QStringLiteral("已是第一张"));
        QCOMPARE(m_window->CurrentIndex(), 0);
        m_window->OnShortcut({}, Qt::Key_Right);
        QCOMPARE(m_window->CurrentIndex(), 1);
        m_window->OnShortcut({}, Qt::Key_Right);
        QCOMPARE(TipText(), QStringLiteral("已是最后一张"));
        QCOMPARE(m_window->CurrentIndex(), 1);
    }

    void downloadReply()
    {
        Send(QStringLiteral("f1"), Plain(2));
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_READ_COMPLETED).size(), 1, kWaitMs);
        QCOMPARE(m_window->CurrentIndex(), 0);
        m_window->OnDownLoad();
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_DOWNLOAD).size(), 1, kWaitMs);
        // The window does not download by itself. It hands the main client the folder in textA and
        // the picture's id in textB, and shows its tip.
        const SubAppInfo reply = RepliesOf(CMD_DOWNLOAD).first();
        QCOMPARE(reply.textA, QStringLiteral("f1"));
        QCOMPARE(reply.textB, QStringLiteral("p0"));
        QCOMPARE(reply.taskCount, 1);
        QCOMPARE(TipText(), QStringLiteral("已添加到下载列表"));
    }

    // A record that arrives while the box is open does not change what is removed.
    void removalRemovesTheConfirmedPicture()
    {
        Send(QStringLiteral("f1"), Plain(3));
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_READ_COMPLETED).size(), 1, kWaitMs);
        QCOMPARE(m_window->CurrentIndex(), 0);
        m_window->OnTurnPage(true);
        QCOMPARE(m_window->CurrentIndex(), 1);
        // The record that comes in during the question is x0, p0, p1, p2, so p1 moves from index 1
        // to 2 and p0 takes its place. Removing by index would drop p0; removing the confirmed id
        // leaves x0, p0, p2.
        PhotoListInfo again = Header(QStringLiteral("f1"), {});
        QList<PhotoFileInfo> entries = Plain(1, QStringLiteral("x"));
        entries.append(Plain(3));
        again.first = entries.first();
        again.entries = entries;
        // Handed straight to the window's slot, so the new list is in place before the click. Sent
        // over the connection, it might arrive only after the box is closed.
        ConfirmNextBox([this, again] { m_window->onReadyRead(again.Encode()); });
        m_window->OnRemove();
        QCOMPARE(Ids(), QStringList({"x0", "p0", "p2"}));
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_REMOVE).size(), 1, kWaitMs);
        QCOMPARE(RepliesOf(CMD_REMOVE).first().textB, QStringLiteral("p1"));
        // The hub's copy of the list must lose the same picture, or the two would disagree from
        // here on.
        player::CDirNode list;
        m_hub->GetDirNode(&list);
        QCOMPARE(list.GetChilds().size(), 3);
        QCOMPARE(list.GetChilds().at(2)->GetId(), QStringLiteral("p2"));
        QCOMPARE(TipText(), QStringLiteral("删除成功"));
    }

    // The delete question answers its keys while it runs: Return (or the
    // keypad's Enter) confirms and the picture goes, Escape cancels and
    // nothing does.
    void removalQuestionTakesKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("removed");
        QTest::newRow("Return confirms") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("keypad Enter confirms")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
    }

    void removalQuestionTakesKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, removed);
        const QList<PhotoFileInfo> entries{Upload(QStringLiteral("湖.jpg"), "one"),
                                           Upload(QStringLiteral("山.jpg"), "two")};
        Send(QString::number(m_folder), entries);
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_READ_COMPLETED).size(), 1, kWaitMs);
        QCOMPARE(m_window->CurrentIndex(), 0);
        // Asked tells that a box came up at all; answered tells that the key itself closed it, not
        // the fallback click.
        bool asked = false;
        bool answered = false;
        QTimer keys;
        // Repeats until the box is visible. The lambda may hold the locals by reference because
        // the timer is one of them and ends with the row.
        keys.setInterval(10);
        connect(&keys, &QTimer::timeout, this, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<photo::MyMessageBox *>(widget);
                if (!box || !box->isVisible())
                    continue;
                // Stopped before the key is sent, so that a further tick cannot answer a second
                // time.
                keys.stop();
                asked = true;
                QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                answered = !box->isVisible();
                // A box deaf to the key would hold the test: its own button ends it.
                if (!answered)
                    QTest::mouseClick(box->CancelButton(), Qt::LeftButton);
                return;
            }
        });
        keys.start();
        // Blocks until the box is closed, so both flags are final on the next line.
        m_window->OnRemove();
        QVERIFY(asked);
        QVERIFY(answered);
        const QString first = entries.first().id;
        if (removed) {
            QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_REMOVE).size(), 1, kWaitMs);
            QCOMPARE(RepliesOf(CMD_REMOVE).first().textB, first);
            QCOMPARE(Ids(), QStringList{entries.last().id});
            QCOMPARE(TipText(), QStringLiteral("删除成功"));
            return;
        }
        // After a cancel both pictures remain and the selection has not moved.
        QCOMPARE(Ids(), QStringList({first, entries.last().id}));
        QCOMPARE(m_window->CurrentIndex(), 0);
        // The replies arrive in order: once a later one is in, a removal
        // would have been too.
        m_window->OnDownLoad();
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_DOWNLOAD).size(), 1, kWaitMs);
        QCOMPARE(RepliesOf(CMD_REMOVE).size(), 0);
    }

    void lastRemovalCloses()
    {
        Send(QStringLiteral("f1"), Plain(1));
        QTRY_COMPARE_WITH_TIMEOUT(RepliesOf(CMD_READ_COMPLETED).size(), 1, kWaitMs);
        QCOMPARE(m_window->CurrentIndex(), 0);
        ConfirmNextBox();
        m_window->OnRemove();
        // List and index are updated at once, with -1 for no picture, but the window is still
        // visible when OnRemove returns and closes later from the event loop.
        QVERIFY(m_window->PictureList().isEmpty());
        QCOMPARE(m_window->CurrentIndex(), -1);
        QVERIFY(m_window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), kWaitMs);
    }

    void closesWhenTheMainClientIsGone_data()
    {
        QTest::addColumn<bool>("mainRuns");
        QTest::newRow("main client runs") << true;
        QTest::newRow("lock free") << false;
    }

    void closesWhenTheMainClientIsGone()
    {
        QFETCH(bool, mainRuns);
        if (!mainRuns)
            m_mainLock.Release();
        // Runs the check of the window's watch now instead of waiting for its next tick. The
        // window must stay while the lock is held and be closed as soon as it is free.
        m_window->CheckMainClientForTest();
        QCOMPARE(m_window->isVisible(), mainRuns);
    }
};

// The moc file has to be included after the class, because a class with Q_OBJECT is defined in
// this source file and not in a header.
VYN_TEST_MAIN(TestPhotoWindow)
#include "tst_photowindow.moc"
