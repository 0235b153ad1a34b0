/*
 * Checks what a row of the file list shows in its three layouts: 0 for detail, 1 for tile and 2
 * for compact. Every image of the test's set has one solid colour, so the corner pixel of a row's
 * picture tells which image was chosen. Requests for thumbnails go to threads made here, which
 * note their parameter and then wait, so a test can see what was asked for and hold the threads
 * running. Cleanup lets them end and empties the notes, so that each test starts with none.
 */
#include "client/browser/CFileItem.h"
#include "client/browser/FileRowHost.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CTextLabel.h"
#include "common/CBaseThread.h"
#include "common/Logger.h"
#include "common/widgets/CheckButton.h"
#include "resources/VynResources.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>

namespace {
// Thumbnail threads of the test: they note what they were asked for and run
// until the test lets them go.
QMutex s_askedMutex;
// Written by the threads and read by the test, so it is touched only with s_askedMutex held.
QStringList s_asked;
// Starts without permits, so each thread waits until Reap hands some out or until it is told to
// quit.
QSemaphore s_release;
// Counted in the creator, before a thread runs. A test can therefore show that no thread was made
// without waiting to see whether one would note something.
std::atomic<int> s_created{0};

class StandInThumbThread : public CBaseThread
{
    Q_OBJECT
public:
    // Only sets the flag; the loop in run notices it within about 50 ms. The flag is atomic
    // because the call comes from another thread.
    void Quit() override { m_quit = true; }

protected:
    void run() override
    {
        CBaseThread::run();
        {
            // The lock ends with this block, before the wait. Held any longer, it would stop the
            // other threads from noting their parameter and the test from reading the list.
            QMutexLocker lock(&s_askedMutex);
            s_asked.append(GetId().toString());
        }
        // Ends on a permit or on Quit. Each try waits at most 50 ms, so that the flag is looked at
        // again even when no permit ever comes.
        while (!m_quit && !s_release.tryAcquire(1, 50)) {
        }
    }

private:
    std::atomic<bool> m_quit{false};
};

// Returns a copy made under the lock, so the caller can compare it while threads go on adding.
QStringList Asked()
{
    QMutexLocker lock(&s_askedMutex);
    return s_asked;
}

// The folder view: the row connects to these slots and asks for the open column.
class View : public QWidget, public FileRowHost
{
    Q_OBJECT
public:
    // The list fills the view and is 710 wide, the width detailFolder works from. Extended
    // selection keeps the check buttons enabled; singleSelectionDisablesTheCheckButton switches to
    // the other mode.
    View()
        : list(new QListWidget(this))
    {
        resize(710, 400);
        list->setGeometry(rect());
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    QString GetOpenedId() const override { return openedId; }

    QListWidget *list;
    QString openedId;
    int checkClicks = 0;

public slots:
    void OnCheckClick() { ++checkClicks; }
};

// The colour of an image of the test's image set, small or large.
QColor ColorOf(const QString &name, bool large)
{
    // The colour follows from the name alone. Since the images are painted and the expectations
    // are made through this one function, they agree without a table. The large "1080P" becomes
    // "1080p@2x", a name and so a colour of its own.
    return WidgetFixture::ColorOf(name.toLower() + (large ? QStringLiteral("@2x") : QString()));
}

// Reads one pixel, which is enough for a solid image. A row without a picture gives an invalid
// colour, which equals none of the set's colours. Qt::ReturnByValue selects the overload that
// returns a pixmap rather than a pointer.
QColor Shown(const CFileItem &row)
{
    const QPixmap picture = row.GetThumb()->pixmap(Qt::ReturnByValue);
    return picture.isNull() ? QColor() : picture.toImage().pixelColor(0, 0);
}

// Type 1 makes it a file, and the size of 2048 bytes is what the tile test expects as "2.00K".
// Kind, definition and length are left for the tests to set.
CFileNode File(const QString &id, const QString &name)
{
    CFileNode node;
    node.SetType(1);
    node.SetId(id);
    node.SetName(name);
    node.SetSize(2048);
    node.SetUpdateTime(QStringLiteral("1700000000"));
    return node;
}

CDirNode Folder(const QString &id, const QString &name)
{
    CDirNode node;
    node.SetType(0);
    node.SetId(id);
    node.SetName(name);
    node.SetUpdateTime(QStringLiteral("1700000000"));
    return node;
}

// PNG keeps colours exactly, so a pixel read back can be compared for equality. A failed save
// returns from this function only and leaves the test marked as failed.
void WritePicture(const QString &path, const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY(image.save(path, "PNG"));
}
} // namespace

class TestFileItem : public QObject
{
    Q_OBJECT

    QTemporaryDir m_images;
    QTemporaryDir m_logs;
    // The thumbnail cache of the settings, where a picture is stored under the node's id, appended
    // to this path as it stands.
    QString m_thumbs;

    // Gives out 100 permits, more than the threads any test here starts, and waits until the
    // manager counts none. The permits left over are then taken back: after ten threads that is
    // 90. Were they left, the threads of the next test would end at once instead of staying busy.
    // The notes are cleared last, when no thread is left to add to them.
    void Reap()
    {
        s_release.release(100);
        ThreadManager *threads = ThreadManager::GetInstance();
        QTRY_COMPARE_WITH_TIMEOUT(threads->GetThumbThreadCount(), 0, 20000);
        s_release.acquire(s_release.available());
        QMutexLocker lock(&s_askedMutex);
        s_asked.clear();
    }

private slots:
    void initTestCase()
    {
        InitVynResources();
        WidgetFixture::UseFixedFont();
        DataCenter::GetInstance()->InitLabelColors();
        // Every image a solid colour of its own, in both sizes.
        const QStringList names{"folder",
                                "folder_photo",
                                "folder_offline",
                                "folder_receive",
                                "folder_invisible",
                                "biaoqing",
                                "gaoqing",
                                "chaoqing",
                                "1080P",
                                "4K",
                                "yuanhua",
                                "mp4",
                                "mkv",
                                "docx",
                                "weigui",
                                "unknown"};
        for (const QString &name : names) {
            // Small images go to x1 under their plain name and large ones to x2 with "@2x" added,
            // and each folder is then loaded with its own scale.
            for (bool large : {false, true}) {
                const QString folder = m_images.filePath(large ? "x2" : "x1");
                QDir().mkpath(folder);
                const QString file = name + (large ? "@2x.png" : ".png");
                WritePicture(QDir(folder).filePath(file), QSize(16, 16), ColorOf(name, large));
            }
        }
        DataCenter::GetInstance()->LoadPixmaps(m_images.filePath("x1") + "/", 1);
        DataCenter::GetInstance()->LoadPixmaps(m_images.filePath("x2") + "/", 2);
        // Has to be in place before the first row asks for a thumbnail, since the manager makes
        // its threads through this function.
        QVERIFY(ThreadManager::GetInstance()->RegisterCreator(THREAD_TYPE_THUMB, [] {
            ++s_created;
            return new StandInThumbThread;
        }));
        m_thumbs = SettingManager::GetInstance()->GetThumbPath();
        QVERIFY(QDir().mkpath(m_thumbs));
        LoggerConfig config;
        const QString logs = m_logs.path();
        // The path is captured by value, because the logger can call this after the local variable
        // is gone.
        config.folder = [logs] {
            return logs;
        };
        config.level = [] {
            return 1;
        };
        Logger::GetInstance()->Configure(config);
        Logger::GetInstance()->Init();
    }

    void cleanup() { Reap(); }

    void detailFolder_data()
    {
        // The icon follows the folder's name, except that a hidden folder gets folder_invisible
        // even when its name has an icon of its own, as the last row shows.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("typeStyle");
        QTest::newRow("plain, not cached") << "项目" << 0 << false << "folder"
                                           << "color:#555555";
        QTest::newRow("cached listing is grey") << "项目" << 0 << true << "folder"
                                                << "color:#888888";
        QTest::newRow("phone album") << "手机相册" << 0 << false << "folder_photo"
                                     << "color:#555555";
        QTest::newRow("cloud downloads") << "云下载" << 0 << false << "folder_offline"
                                         << "color:#555555";
        QTest::newRow("received") << "我的接收" << 0 << false << "folder_receive"
                                  << "color:#555555";
        QTest::newRow("hidden album") << "手机相册" << 1 << false << "folder_invisible"
                                      << "color:#555555";
    }

    void detailFolder()
    {
        QFETCH(QString, name);
        QFETCH(int, hidden);
        QFETCH(bool, cached);
        QFETCH(QString, icon);
        QFETCH(QString, typeStyle);
        View view;
        // The listing put into DataCenter stays there for the rows that follow. With a single id,
        // the rows after the cached one would turn grey as well.
        const QString id = cached ? QStringLiteral("7001") : QStringLiteral("7002");
        if (cached)
            DataCenter::GetInstance()->SetDirNode(Folder(id, name));
        CDirNode folder = Folder(id, name);
        folder.SetPrivate(hidden);
        CFileItem row(view.list, 700, 40, 0);
        row.UpdateData(&folder);
        QCOMPARE(row.GetText(0)->text(), QString());
        QCOMPARE(row.GetText(1)->text(), QStringLiteral("文件夹"));
        QCOMPARE(row.GetText(1)->styleSheet(), typeStyle);
        QCOMPARE(row.GetText(2)->text(), folder.GetUpdateTimeText());
        // The detail layout uses the small image.
        QCOMPARE(Shown(row), ColorOf(icon, false));
        QCOMPARE(row.GetId(), id);
        QCOMPARE(row.GetCheckButton()->GetData().toString(), id);
        QCOMPARE(row.GetName()->GetData().toString(), id);
        // With a list 710 wide the name gets (710 - 110) / 3 = 200 pixels.
        QCOMPARE(row.GetName()->width(), (view.list->width() - 110) / 3);
    }

    void videoIcons_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("definition");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("caption");
        // Each known definition with its image. The loop below makes a tile row of each, with the
        // caption 01:02:05 for a length of 3725 seconds.
        const QList<QPair<int, QString>> definitions{{1, "biaoqing"},
                                                     {2, "gaoqing"},
                                                     {3, "chaoqing"},
                                                     {4, "1080P"},
                                                     {5, "4K"},
                                                     {100, "yuanhua"}};
        for (const auto &definition : definitions) {
            QTest::newRow(qPrintable(QStringLiteral("tile, definition %1").arg(definition.first)))
                << 1 << true << definition.first << definition.second << "01:02:05";
        }
        // The other two layouts use the same images but show no caption.
        QTest::newRow("detail row, 1080P") << 0 << true << 4 << "1080P"
                                           << "";
        QTest::newRow("compact row, 4K") << 2 << true << 5 << "4K"
                                         << "";
        // A video whose definition has no image falls back to the icon of its extension and loses
        // the caption. In the next row the file is not a video, so its definition is ignored, but
        // its length still gives a caption.
        QTest::newRow("unknown definition: extension, no caption") << 1 << true << 7 << "mp4"
                                                                   << "";
        QTest::newRow("not a video") << 1 << false << 4 << "mp4"
                                     << "01:02:05";
    }

    void videoIcons()
    {
        QFETCH(int, layout);
        QFETCH(bool, video);
        QFETCH(int, definition);
        QFETCH(QString, icon);
        QFETCH(QString, caption);
        View view;
        CFileNode file = File("8001", "发布会.mp4");
        file.SetVideo(video);
        file.SetDefinition(definition);
        file.SetPlayLong(3725);
        // Has to be announced before the row is filled. QtTest also fails the test if the message
        // never comes, so this checks that it is logged.
        if (!video)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("not video, but name contain mp4"));
        CFileItem row(view.list, 130, 120, layout);
        row.UpdateData(&file);
        // Only the tile takes the large image.
        QCOMPARE(Shown(row), ColorOf(icon, layout == 1));
        QCOMPARE(row.GetThumb()->GetCaption(), caption);
    }

    void tileCaptionAndInfo_data()
    {
        // A length under an hour is shown as minutes and seconds, so 245 gives 04:05. A review
        // value of 1 or 2 puts a notice in place of the size.
        QTest::addColumn<bool>("audio");
        QTest::addColumn<int>("playLong");
        QTest::addColumn<int>("review");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("info");
        QTest::newRow("audio") << true << 245 << 0 << "04:05"
                               << "2.00K";
        QTest::newRow("play length only") << false << 59 << 0 << "00:59"
                                          << "2.00K";
        QTest::newRow("plain document") << false << 0 << 0 << ""
                                        << "2.00K";
        QTest::newRow("violating") << false << 0 << 1 << ""
                                   << "文件含违规内容";
        QTest::newRow("under review") << false << 0 << 2 << ""
                                      << "审核中，暂不支持操作";
    }

    void tileCaptionAndInfo()
    {
        QFETCH(bool, audio);
        QFETCH(int, playLong);
        QFETCH(int, review);
        QFETCH(QString, caption);
        QFETCH(QString, info);
        View view;
        // The extension is that of a document in every row, so the caption has to come from the
        // audio flag and the length, not from the name.
        CFileNode file = File("8101", "会议录音.docx");
        file.SetAudio(audio);
        file.SetPlayLong(playLong);
        file.SetIc(review);
        file.SetIsMark(1);
        CFileItem row(view.list, 130, 120, 1);
        row.UpdateData(&file);
        QCOMPARE(row.GetThumb()->GetCaption(), caption);
        // Elided to the tile's width, whole in the tool tip.
        const QLabel *shown = row.GetText(0);
        QCOMPARE(shown->toolTip().isEmpty() ? shown->text() : shown->toolTip(), info);
        // Grey for the size and red for a notice. Only the beginning is compared, so the style may
        // go on after the colour.
        QVERIFY(row.GetText(0)->styleSheet().startsWith(
            review == 0 ? QStringLiteral("QLabel{color:#888888;}")
                        : QStringLiteral("QLabel{color:#ff0000;}")));
        QCOMPARE(row.GetThumb()->GetData().toString(), QStringLiteral("8101"));
    }

    void singleSelectionDisablesTheCheckButton_data()
    {
        QTest::addColumn<int>("layout");
        QTest::newRow("detail") << 0;
        QTest::newRow("tile") << 1;
        QTest::newRow("compact") << 2;
    }

    void singleSelectionDisablesTheCheckButton()
    {
        QFETCH(int, layout);
        View view;
        const CFileNode file = File("8201", "预算.docx");
        CFileItem row(view.list, 130, 40, layout);
        row.UpdateData(&file);
        // Holds under the extended selection that View sets. The same row is then filled again in
        // the new mode, so the button must be able to change on a row already in use.
        QVERIFY(row.GetCheckButton()->isEnabled());
        view.list->setSelectionMode(QAbstractItemView::SingleSelection);
        row.UpdateData(&file);
        QVERIFY(!row.GetCheckButton()->isEnabled());
    }

    void compactArrowMarksTheOpenFolder()
    {
        View view;
        view.openedId = QStringLiteral("9001");
        CFileItem row(view.list, 250, 36, 2);
        const CDirNode open = Folder("9001", "设计稿");
        row.UpdateData(&open);
        QVERIFY(!row.GetArrow()->pixmap(Qt::ReturnByValue).isNull());
        // Filled into the same row on purpose: the arrow of the folder shown before has to be
        // taken away, not merely left unset.
        const CDirNode other = Folder("9002", "发票");
        row.UpdateData(&other);
        QVERIFY(row.GetArrow()->pixmap(Qt::ReturnByValue).isNull());
    }

    void checkButtonReachesTheView()
    {
        View view;
        CFileItem row(view.list, 700, 40, 0);
        const CFileNode file = File("8301", "预算.docx");
        row.UpdateData(&file);
        // The click is sent to a window on screen, so the test waits until the view is exposed.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseClick(row.GetCheckButton(), Qt::LeftButton);
        QCOMPARE(view.checkClicks, 1);
        // The click may have changed the button already, so it is driven both ways, to unchecked
        // first and then to checked.
        row.SetSelected(false);
        QVERIFY(!row.GetCheckButton()->IsChecked());
        row.SetSelected(true);
        QVERIFY(row.GetCheckButton()->IsChecked());
    }

    void cachedThumbnails_data()
    {
        // An empty size stands for an empty cache file. The word in the last column only picks the
        // branch at the end of the test; any word but the first two leads to the icon of the
        // extension, which for this file is mkv.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("cached");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cached picture, cut to 0.8 of its shorter side")
            << "9101" << QSize(100, 60) << "picture";
        QTest::newRow("empty cache file: refused content") << "9102" << QSize() << "weigui";
        QTest::newRow("too large to decode") << "9103" << QSize(12000, 800) << "jpg icon";
    }

    void cachedThumbnails()
    {
        QFETCH(QString, id);
        QFETCH(QSize, cached);
        QFETCH(QString, expected);
        const QString cacheFile = m_thumbs + id;
        if (cached.isEmpty()) {
            QFile empty(cacheFile);
            // Opening for writing creates the file with no bytes in it, and it is closed at the
            // end of the block.
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else {
            // One bit per pixel keeps even the 12000 x 800 picture at about 1.2 MB in memory,
            // while its dimensions are still too large for the row.
            QImage image(cached, QImage::Format_Mono);
            image.fill(1);
            QVERIFY(image.save(cacheFile, "PNG"));
        }
        View view;
        CFileNode file = File(id, "风景.mkv");
        file.SetThumbUrl(QStringLiteral("https://thumb.example/1.jpg"));
        CFileItem row(view.list, 130, 120, 1);
        row.UpdateData(&file);
        const QPixmap shown = row.GetThumb()->pixmap(Qt::ReturnByValue);
        if (expected == QLatin1String("picture"))
            QCOMPARE(shown.size(), QSize(48, 60));
        else if (expected == QLatin1String("weigui"))
            QCOMPARE(Shown(row), ColorOf("weigui", true));
        else
            QCOMPARE(Shown(row), ColorOf("mkv", true));
        // A cache file that exists settles the matter, even when it is empty or too large: no
        // thread is asked to fetch the picture again.
        QVERIFY(Asked().isEmpty());
        // The cache outlives the test object, so the file is removed by hand.
        QFile::remove(cacheFile);
    }

    void missingThumbnailIsRequested_data()
    {
        // The thread gets four parts joined by "@". For a file they are id, thumbnail address,
        // hash and pick code; for a folder the cover's hash takes second place and the word
        // DIRTHUMB third.
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("parameter");
        QTest::newRow("file") << false << "9201@https://thumb.example/9201.jpg@ABC123@pc9201";
        QTest::newRow("folder cover") << true << "9201@COVERHASH@DIRTHUMB@pc9201";
    }

    void missingThumbnailIsRequested()
    {
        QFETCH(bool, folder);
        QFETCH(QString, parameter);
        View view;
        CFileNode file = File("9201", "风景.mkv");
        file.SetThumbUrl(QStringLiteral("https://thumb.example/9201.jpg"));
        file.SetSha1(QStringLiteral("ABC123"));
        file.SetPickCode(QStringLiteral("pc9201"));
        CDirNode dir = Folder("9201", "旅行");
        dir.SetFco(QStringLiteral("COVERHASH"));
        dir.SetPickCode(QStringLiteral("pc9201"));
        CFileItem row(view.list, 130, 120, 1);
        row.UpdateData(folder ? static_cast<CNode *>(&dir) : &file);
        // The note is made on the thread itself, so the test has to wait for it.
        QTRY_COMPARE(Asked(), QStringList{parameter});
        // Until the thread has stored the picture the row shows the icon.
        QCOMPARE(Shown(row), ColorOf(folder ? "folder" : "mkv", true));
    }

    void tenRunningThreadsStartNoMore()
    {
        ThreadManager *threads = ThreadManager::GetInstance();
        for (int i = 0; i < 10; ++i)
            QVERIFY(threads->StartThread(THREAD_TYPE_THUMB, QStringLiteral("busy%1").arg(i)));
        // Waits until all ten are running and held by the semaphore before the count of created
        // threads is taken. The row that follows then meets a full house, and the count must not
        // move.
        QTRY_COMPARE(Asked().size(), 10);
        const int created = s_created;
        View view;
        CFileNode file = File("9301", "风景.mkv");
        file.SetThumbUrl(QStringLiteral("https://thumb.example/9301.jpg"));
        CFileItem row(view.list, 130, 120, 1);
        row.UpdateData(&file);
        QCOMPARE(s_created.load(), created);
        // The row is not left blank when its request is turned down; it shows the icon of the
        // extension.
        QCOMPARE(Shown(row), ColorOf("mkv", true));
    }

    void hostileIdNeitherReadsNorRequests_data()
    {
        // Joined to the cache folder, ids such as these would form a path instead of a plain file
        // name.
        QTest::addColumn<QString>("id");
        QTest::newRow("parent folder") << "../planted";
        QTest::newRow("absolute") << "/tmp/planted";
        QTest::newRow("dots") << "..";
    }

    void hostileIdNeitherReadsNorRequests()
    {
        QFETCH(QString, id);
        // A picture where the id would lead if it were taken as a path.
        const QString planted = QDir(m_thumbs).absoluteFilePath("../planted");
        // Red belongs to no expected icon, so a row that read this picture would fail the colour
        // check.
        WritePicture(planted, QSize(40, 40), Qt::red);
        const int created = s_created;
        View view;
        CFileNode file = File(id, "风景.mkv");
        file.SetThumbUrl(QStringLiteral("https://thumb.example/evil.jpg"));
        CFileItem row(view.list, 130, 120, 1);
        row.UpdateData(&file);
        QCOMPARE(Shown(row), ColorOf("mkv", true));
        // The icon alone would not show whether a download had been started, so the count of
        // created threads is compared too.
        QCOMPARE(s_created.load(), created);
        QFile::remove(planted);
    }

    void localFileGetsTheSystemIcon()
    {
        View view;
        // A local file has its full path as its id.
        CFileNode file = File(QDir::temp().filePath("报告.docx"), "报告.docx");
        file.SetLocal(true);
        CFileItem row(view.list, 130, 120, 1);
        row.UpdateData(&file);
        const QPixmap shown = row.GetThumb()->pixmap(Qt::ReturnByValue);
        QVERIFY(!shown.isNull());
        // The system's icon differs between platforms, so the test can only say that there is one
        // and that it is not the docx image of the set.
        QVERIFY(Shown(row) != ColorOf("docx", true));
        QVERIFY(Asked().isEmpty());
    }
};

// The classes with Q_OBJECT are defined in this source file, so the output of moc has to be
// included after them.
VYN_TEST_MAIN(TestFileItem)
#include "tst_fileitem.moc"
