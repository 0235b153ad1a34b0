/*
 * Opens the file information dialog on nodes held by a fake service and checks its row positions,
 * its texts and the copy button. Open hands the node to the dialog and waits until the details
 * have been asked for and shown; after that the tests read the labels by object name. The QtTest
 * macros return only from the function they stand in, so each caller of Open or OpenFile checks
 * for a failure before it goes on. Every test, and every data row, has a FakeApi of its own.
 */
#include "client/browser/CFileInforWidget.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "common/widgets/CTipWindow.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
// Any time other than 0 would do: the dialog hides the visit row only for 0, which stands for
// never opened.
constexpr int kOpened = 1700000000;
} // namespace

class TestFileInforWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;

    // Shows the node once the dialog has asked for its details.
    void Open(CFileInforWidget *dialog, CNode *node)
    {
        // The load finishes later, so two waits follow. The first sees the request reach the
        // service, the second sees the type label lose the text "type" it holds until the details
        // are filled in. Both end as soon as their condition holds; 30 seconds is only the limit.
        dialog->LoadNode(node);
        QTRY_VERIFY_WITH_TIMEOUT(!m_api->RequestsTo("GET", "/pc/category/get").isEmpty(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(Child(*dialog, "type")->text() != QStringLiteral("type"), 30000);
    }

    // The same for the file of that id.
    void OpenFile(CFileInforWidget *dialog, CFileNode *node, qint64 id)
    {
        // The service finds the file by this id, and type 1 marks a file where 0 marks a folder.
        node->SetId(QString::number(id));
        node->SetType(1);
        Open(dialog, node);
    }

    static QLabel *Child(const CFileInforWidget &dialog, const char *name)
    {
        // Gives null when no label has that name. The callers use the result at once, so a label
        // renamed in the dialog has to be renamed here too.
        return dialog.findChild<QLabel *>(QLatin1String(name));
    }

private slots:
    void init()
    {
        // A new service starts with no recorded requests. With a shared one, the first wait in
        // Open would be met by a request from an earlier test.
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
    }

    void cleanup() { m_api.reset(); }

    void laysOutTheRows_data()
    {
        // A -1 marks a row that this kind of node does not show, and its position is not compared.
        // Without the visit row the next one moves up, from 234 to 202 for a file and from 238 to
        // 205 for a folder, while the height of the dialog stays the same.
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("openTime");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("includeY");
        QTest::addColumn<int>("sha1Y");
        QTest::newRow("file opened before") << false << kOpened << 285 << -1 << 234;
        QTest::newRow("file never opened: the row moves up") << false << 0 << 285 << -1 << 202;
        QTest::newRow("folder opened before") << true << kOpened << 299 << 238 << -1;
        QTest::newRow("folder never opened: contents move up") << true << 0 << 299 << 205 << -1;
    }

    void laysOutTheRows()
    {
        QFETCH(bool, folder);
        QFETCH(int, openTime);
        QFETCH(int, height);
        QFETCH(int, includeY);
        QFETCH(int, sha1Y);
        const QVariantMap fields{{"open_time", openTime}};
        const qint64 id = folder ? m_api->AddFolder(QStringLiteral("资料"), 0, fields)
                                 : m_api->AddFile(QStringLiteral("报告.txt"), "abc", 0, fields);
        CFileNode file;
        CDirNode dir;
        // The two addresses have different types, so one is cast to the base class to give the
        // conditional a common type.
        CNode *node = folder ? static_cast<CNode *>(&dir) : &file;
        node->SetId(QString::number(id));
        node->SetType(folder ? 0 : 1);
        CFileInforWidget dialogObject(nullptr);
        CFileInforWidget *dialog = &dialogObject;
        Open(dialog, node);
        // A wait that failed has ended Open but not this function; going on would compare labels
        // that were never filled.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(dialog->height(), height);
        // isVisibleTo tells whether the label would show if the dialog did, so the answer does not
        // depend on the dialog being on screen.
        QCOMPARE(Child(*dialog, "visit")->isVisibleTo(dialog), openTime != 0);
        QCOMPARE(Child(*dialog, "visitlabel")->isVisibleTo(dialog), openTime != 0);
        QLabel *includeLabel = Child(*dialog, "includelabel");
        QLabel *include = Child(*dialog, "include");
        QCOMPARE(includeLabel->isVisibleTo(dialog), folder);
        QCOMPARE(include->isVisibleTo(dialog), folder);
        if (folder) {
            QCOMPARE(includeLabel->y(), includeY);
            // The value sits 2 pixels above its caption, for example at 236 beside a caption at
            // 238.
            QCOMPARE(include->y(), includeY - 2);
            QCOMPARE(includeLabel->x(), 40);
        }
        QWidget *row = dialog->findChild<QWidget *>(QStringLiteral("widget_sha1"));
        QCOMPARE(row->isVisibleTo(dialog), !folder);
        if (!folder) {
            QCOMPARE(row->pos(), QPoint(1, sha1Y));
            // The node was given no hash by the test, so these 40 hex digits came with the
            // details. The label shows a shortened form, of which only the first and last five
            // digits are fixed here.
            const QString sha1 = file.GetSha1();
            QCOMPARE(sha1.size(), 40);
            const QString shown = Child(*dialog, "sha1")->text();
            QVERIFY(shown.startsWith(sha1.left(5)) && shown.endsWith(sha1.right(5)));
        }
        QCOMPARE(Child(*dialog, "name")->text(), folder ? QStringLiteral("资料") : "报告.txt");
        QCOMPARE(Child(*dialog, "type")->text(), node->GetTypeText());
    }

    void showsFolderContents_data()
    {
        QTest::addColumn<int>("playLong");
        QTest::addColumn<QString>("text");
        // Compared whole, spaces and line break included, and the two forms differ in where the
        // spaces stand. The length 3725 is 3600 + 120 + 5 seconds, hence 1 hour, 2 minutes and 5
        // seconds.
        QTest::newRow("no video") << 0 << QStringLiteral("文件夹:1 文件:3\n  ");
        QTest::newRow("with a video length")
            << 3725 << QStringLiteral("文件夹:1 文件:3 \n视频时长:1小时2分5秒");
    }

    void showsFolderContents()
    {
        QFETCH(int, playLong);
        QFETCH(QString, text);
        // The id returned here is the parent given to the entries below, which makes them the
        // folder's contents.
        const qint64 id = m_api->AddFolder(QStringLiteral("视频"), 0, {{"play_long", playLong}});
        m_api->AddFolder(QStringLiteral("子目录"), id);
        m_api->AddFile(QStringLiteral("a.mp4"), "a", id);
        m_api->AddFile(QStringLiteral("b.mp4"), "b", id);
        CDirNode node;
        node.SetId(QString::number(id));
        CFileInforWidget dialog(nullptr);
        Open(&dialog, &node);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Child(dialog, "include")->text(), text);
    }

    // An upload's bytes stay in the file it came in, as the service keeps them.
    void uploadedFileGivesItsSizeAndTime()
    {
        QTemporaryDir dir;
        QFile bytes(dir.filePath(QStringLiteral("object")));
        QVERIFY(bytes.open(QIODevice::WriteOnly));
        QCOMPARE(bytes.write(QByteArray(5000, 'u')), qint64(5000));
        // Closing writes out what is still buffered, so the file has its full 5000 bytes before
        // the service is told of it.
        bytes.close();
        const qint64 id = m_api->AddDiskFile(QStringLiteral("上传.bin"), bytes.fileName());
        CFileNode node;
        CFileInforWidget dialog(nullptr);
        OpenFile(&dialog, &node, id);
        if (QTest::currentTestFailed())
            return;
        // 5000 / 1024 is 4.883, shown with two decimals, while the node keeps the exact byte
        // count.
        QCOMPARE(Child(dialog, "size")->text(), QStringLiteral("4.88 kB"));
        QCOMPARE(node.GetSize(), qint64(5000));
        QVERIFY(!Child(dialog, "create")->text().isEmpty());
    }

    void elidesALongNameInTheMiddle()
    {
        // The two ends differ from the filler, so the checks can tell that the cut fell in the
        // middle and that the extension survived.
        const QString name
            = QStringLiteral("开头") + QString(80, QLatin1Char('x')) + QStringLiteral("结尾.txt");
        const qint64 id = m_api->AddFile(name, "a");
        CFileNode node;
        CFileInforWidget dialog(nullptr);
        OpenFile(&dialog, &node, id);
        if (QTest::currentTestFailed())
            return;
        const QString shown = Child(dialog, "name")->text();
        QVERIFY(shown.startsWith(QStringLiteral("开头")));
        QVERIFY(shown.endsWith(QStringLiteral("结尾.txt")));
        // U+2026 is the single ellipsis character, not three dots.
        QVERIFY(shown.contains(QChar(0x2026)));
    }

    void copiesTheSha1()
    {
        // The node is filled by hand and UpdateInfo is called directly, so the hash is on show
        // without waiting for an answer from the service.
        CFileNode node;
        node.SetId(QStringLiteral("999999"));
        node.SetType(1);
        node.SetName(QStringLiteral("a.txt"));
        node.SetSha1(QStringLiteral("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"));
        CFileInforWidget dialog(nullptr);
        dialog.LoadNode(&node);
        dialog.UpdateInfo();
        auto *button = dialog.findChild<QPushButton *>(QStringLiteral("sha1btn"));
        auto *tip = dialog.findChild<CTipWindow *>();
        QVERIFY(button && tip);
        // Pressed twice, with the clipboard emptied and the tip hidden before each press.
        // Otherwise the second press could pass on what the first one left behind.
        for (int press = 0; press < 2; ++press) {
            QApplication::clipboard()->clear();
            tip->hide();
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(QApplication::clipboard()->text(), node.GetSha1());
            QVERIFY(tip->isVisibleTo(&dialog));
            QCOMPARE(tip->findChild<QLabel *>()->text(), QStringLiteral("复制成功"));
        }
    }
};

VYN_TEST_MAIN(TestFileInforWidget)
#include "tst_fileinforwidget.moc"
