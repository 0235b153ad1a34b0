#include "client/api/NodeOpener.h"
#include "client/browser/CFileItem.h"
#include "client/browser/CloudFolderSource.h"
#include "client/records/CNode.h"
#include "client/widgets/CFindWnd.h"
#include "client/widgets/CTextLabel.h"
#include "resources/VynResources.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FileViewFixture.h"
#include "testing/support/TestMain.h"

#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace FileViewFixture;

namespace {
// Ten rows of 40 pixels fit the list of a view this high.
const QSize kViewSize(600, 440);

struct OpenCall
{
    QString nodeId;
    QString folderId;
};

// Stands in for the opener start-up installs, while it lives.
class TestOpener : public NodeOpener
{
public:
    using Open = std::function<bool(QWidget *parent,
                                    CFileNode *node,
                                    QString folderId,
                                    QString *message,
                                    int *code,
                                    QString *appealA,
                                    QString *appealB,
                                    bool *refresh,
                                    bool downloadOther)>;

    explicit TestOpener(Open open)
        : m_open(std::move(open))
    {
        SetInstance(this);
    }
    ~TestOpener() override
    {
        if (Instance() == this)
            SetInstance(nullptr);
    }
    TestOpener(const TestOpener &) = delete;
    TestOpener &operator=(const TestOpener &) = delete;

    bool OpenNode(QWidget *parent,
                  CFileNode *node,
                  QString folderId,
                  QString *message,
                  int *code,
                  QString *appealA,
                  QString *appealB,
                  bool *refresh,
                  bool downloadOther) override
    {
        return m_open(
            parent, node, folderId, message, code, appealA, appealB, refresh, downloadOther);
    }

private:
    Open m_open;
};
} // namespace

class TestFileView : public QObject
{
    Q_OBJECT

    FakeApi m_api;
    CloudFolderSource m_source;
    std::unique_ptr<CFileView> m_view;
    std::unique_ptr<TestOpener> m_opener;

    CFileView &View(int layout = 0)
    {
        m_view = std::make_unique<CFileView>(nullptr, 40, 40, &m_source);
        if (layout == 2)
            m_view->SetViewMode(2, 36, 36);
        else
            m_view->SetViewMode(layout, 40, 40);
        m_view->resize(kViewSize);
        // The hosts lay their views out; here the test is the host.
        m_view->UpdateLayout();
        m_view->show();
        return *m_view;
    }

    QString Folder(const QString &name, const QStringList &children, qint64 parent = 0)
    {
        const qint64 id = m_api.AddFolder(name, parent);
        for (const QString &child : children) {
            if (child.endsWith(QLatin1Char('/')))
                m_api.AddFolder(child.chopped(1), id);
            else
                m_api.AddFile(child, "x", id);
        }
        return QString::number(id);
    }

    QString NumberedFolder(const QString &name, int count)
    {
        QStringList children;
        for (int i = 0; i < count; ++i)
            children.append(QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0')));
        return Folder(name, children);
    }

    // An opener that opens everything and notes the ids it was given.
    void RecordOpens(QStringList *ids)
    {
        m_opener = std::make_unique<TestOpener>([ids](QWidget *,
                                                      CFileNode *node,
                                                      QString,
                                                      QString *,
                                                      int *,
                                                      QString *,
                                                      QString *,
                                                      bool *,
                                                      bool) {
            ids->append(node->GetId());
            return true;
        });
    }

    static bool Show(CFileView &view, const QString &cid)
    {
        return view.SetNavPosition(cid, 0, false, QString(), QString(), 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        InitVynResources();
    }

    void init()
    {
        Center()->ClearDirNodes();
        Center()->SetFileListRequest(QStringLiteral("0"), 0, QString(), QString(), 0, 0);
    }

    void cleanup()
    {
        m_view.reset();
        m_opener.reset();
    }

    void samePositionTwiceFillsNothing()
    {
        const QString cid = Folder("资料", {"a.txt", "b.txt"});
        QVERIFY(Deliver(cid));
        CFileView &view = View();
        QSignalSpy filled(&view, &CFileView::updatePath);
        QVERIFY(Show(view, cid));
        QCOMPARE(ShownNames(view), (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(filled.count(), 1);
        QVERIFY(Show(view, cid));
        QCOMPARE(filled.count(), 1);
        QVERIFY(!view.IsLoadTimerRunningForTest());
    }

    void missingPageIsPolledUntilItArrives()
    {
        const QString first = Folder("旧", {"old.txt"});
        const QString second = Folder("新", {"new1.txt", "new2.txt"});
        QVERIFY(Deliver(first));
        CFileView &view = View();
        QVERIFY(Show(view, first));
        QVERIFY(Show(view, second));
        QCOMPARE(ShownNames(view), QStringList{"old.txt"});
        QVERIFY(view.IsLoadTimerRunningForTest());
        QVERIFY(Deliver(second));
        QTRY_COMPARE_WITH_TIMEOUT(ShownNames(view), (QStringList{"new1.txt", "new2.txt"}), 5000);
        QVERIFY(!view.IsLoadTimerRunningForTest());
        QCOMPARE(view.GetDirId(), second);
    }

    void emptyFolderIdGivesEmptyList()
    {
        const QString cid = Folder("资料", {"a.txt"});
        QVERIFY(Deliver(cid));
        CFileView &view = View();
        QVERIFY(Show(view, cid));
        QVERIFY(Show(view, QString()));
        QVERIFY(ShownNames(view).isEmpty());
        QVERIFY(!view.IsLoadTimerRunningForTest());
    }

    void showModes_data()
    {
        QTest::addColumn<bool>("foldersOnly");
        QTest::addColumn<QStringList>("filter");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"a.SRT", "b.srt", "c.ass", "d.txt", "srt.doc", "字幕"};
        QTest::newRow("every child") << false << QStringList{".srt"} << all;
        QTest::newRow("filter .srt: folders and subtitles in either case")
            << true << QStringList{".srt"} << QStringList{"a.SRT", "b.srt", "字幕"};
        QTest::newRow("no filter: folders only") << true << QStringList() << QStringList{"字幕"};
    }

    void showModes()
    {
        QFETCH(bool, foldersOnly);
        QFETCH(QStringList, filter);
        QFETCH(QStringList, shown);
        const QString cid
            = Folder("电影", {"字幕/", "a.SRT", "b.srt", "c.ass", "d.txt", "srt.doc"});
        QVERIFY(Deliver(cid));
        CFileView &view = View(2);
        view.SetFoldersOnly(foldersOnly);
        view.SetExtensionFilter(filter);
        QVERIFY(Show(view, cid));
        QCOMPARE(ShownNames(view), shown);
    }

    void scrollingAsksForTheNextPage_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("page");
        QTest::newRow("40 %: nothing") << 40 << 0;
        QTest::newRow("60 %: the first page not loaded") << 60 << 1;
    }

    void scrollingAsksForTheNextPage()
    {
        QFETCH(int, percent);
        QFETCH(int, page);
        const QString cid = NumberedFolder("照片", 250);
        QVERIFY(Deliver(cid));
        CFileView &view = View();
        QVERIFY(Show(view, cid));
        QCOMPARE(ShownNames(view).size(), 100);
        QScrollBar *bar = ScrollBar(view);
        QCOMPARE(bar->maximum(), 90);
        bar->setValue(bar->maximum() * percent / 100);
        QCOMPARE(ModelRequest().page, page);
        QCOMPARE(ModelRequest().cid, page == 0 ? QStringLiteral("0") : cid);
        QCOMPARE(view.GetRequest().page, page);
        if (page == 0)
            return;
        QVERIFY(view.IsLoadTimerRunningForTest());
        QVERIFY(DeliverAsked());
        QTRY_COMPARE_WITH_TIMEOUT(ShownNames(view).size(), 200, 5000);
        // The position stays where the user scrolled to.
        QCOMPARE(bar->value(), 90 * percent / 100);
    }

    void selectionText_data()
    {
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("text");
        QTest::newRow("three folders, two files") << 3 << 2 << "  选中文件夹：3个 文件：2个";
        QTest::newRow("files only") << 0 << 4 << "  选中文件夹：0个 文件：4个";
        QTest::newRow("1,001: the base text") << 1 << 1000 << "  选中项目1001个";
    }

    void selectionText()
    {
        QFETCH(int, folders);
        QFETCH(int, files);
        QFETCH(QString, text);
        LocalFolder folder(QStringLiteral("900"));
        for (int i = 0; i < folders; ++i)
            folder.AddFolder(QStringLiteral("d%1").arg(i), QStringLiteral("文件夹%1").arg(i));
        for (int i = 0; i < files; ++i)
            folder.AddFile(QStringLiteral("f%1").arg(i), QStringLiteral("文件%1.txt").arg(i));
        folder.Put();
        CFileView &view = View();
        QVERIFY(Show(view, QStringLiteral("900")));
        view.SelectAll(true, true);
        QCOMPARE(CountLabel(view)->text(), text);
        view.ClearSelection();
        QCOMPARE(CountLabel(view)->text(), QString());
    }

    void findBarToggles()
    {
        const QString cid = Folder("资料", {"报告一.docx", "报告二.docx", "照片.jpg"});
        QVERIFY(Deliver(cid));
        CFileView &view = View();
        QVERIFY(Show(view, cid));
        CFindWnd *bar = view.GetFindWnd();
        view.ShowFindWnd();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->geometry().topRight(), QPoint(view.width() - 1, 0));
        view.OnFind(QStringLiteral("报告"), 1);
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("position"))->text(),
                 QStringLiteral("1/2"));
        view.ShowFindWnd();
        QVERIFY(!bar->isVisible());
        view.ShowFindWnd();
        view.HideFindWnd();
        QVERIFY(!bar->isVisible());
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("position"))->text(), QString());
    }

    void openingThroughTheOpener_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("type");
        QTest::newRow("opened") << true << 0 << "正在打开"
                                << "正在打开" << 3;
        QTest::newRow("failed") << false << 1 << "打开失败"
                                << "打开失败" << 2;
        QTest::newRow("refused for its content")
            << false << 2003 << "文件含违规内容"
            << "文件含违规内容@@@2003@@@<id>@@@<sha1>@@@申诉@@@理由" << 2;
        QTest::newRow("no message: nothing shown") << true << 0 << ""
                                                   << "" << -1;
    }

    void openingThroughTheOpener()
    {
        QFETCH(bool, opened);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(int, type);
        const QString cid = Folder("资料", {"会议记录.docx"});
        QVERIFY(Deliver(cid));
        CFileView &view = View();
        QVERIFY(Show(view, cid));
        const QString id = IdOf(view, QStringLiteral("会议记录.docx"));
        CNode *file = nullptr;
        view.GetFolder().GetChildById(id, &file);
        const QString sha1 = static_cast<const CFileNode *>(file)->GetSha1();
        QList<OpenCall> calls;
        m_opener = std::make_unique<TestOpener>([&](QWidget *parent,
                                                    CFileNode *node,
                                                    QString folderId,
                                                    QString *text,
                                                    int *outCode,
                                                    QString *text1,
                                                    QString *text2,
                                                    bool *,
                                                    bool) {
            calls.append({node->GetId(), folderId});
            if (parent != m_view.get())
                return false;
            *text = message;
            *outCode = code;
            *text1 = QStringLiteral("申诉");
            *text2 = QStringLiteral("理由");
            return opened;
        });
        QSignalSpy notices(&view, SIGNAL(notifyMessage(QString, int)));
        view.OpenItem(id);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().nodeId, id);
        QCOMPARE(calls.first().folderId, cid);
        QCOMPARE(view.GetSelectedIds(), QStringList{id});
        if (type < 0) {
            QCOMPARE(notices.count(), 0);
            return;
        }
        QCOMPARE(notices.count(), 1);
        shown.replace(QStringLiteral("<id>"), id).replace(QStringLiteral("<sha1>"), sha1);
        QCOMPARE(notices.first().at(0).toString(), shown);
        QCOMPARE(notices.first().at(1).toInt(), type);
    }

    void openerAsksForAReload()
    {
        const QString cid = Folder("资料", {"a.torrent"});
        QVERIFY(Deliver(cid));
        CFileView &view = View();
        QVERIFY(Show(view, cid));
        m_opener = std::make_unique<TestOpener>([](QWidget *,
                                                   CFileNode *,
                                                   QString,
                                                   QString *,
                                                   int *,
                                                   QString *,
                                                   QString *,
                                                   bool *reload,
                                                   bool) {
            *reload = true;
            return true;
        });
        // The service changed the folder meanwhile.
        m_api.AddFile(QStringLiteral("b.txt"), "y", cid.toLongLong());
        view.OpenItem(view.GetFolder().GetChildren().first()->GetId());
        QVERIFY(!Center()->IsDirNodeExist(cid));
        QCOMPARE(ModelRequest().cid, cid);
        QVERIFY(view.IsLoadTimerRunningForTest());
        QVERIFY(DeliverAsked());
        QTRY_COMPARE_WITH_TIMEOUT(ShownNames(view), (QStringList{"a.torrent", "b.txt"}), 5000);
    }

    void folderOpensInPlace()
    {
        const QString cid = Folder("资料", {"子目录/", "a.txt"});
        QVERIFY(Deliver(cid));
        CFileView &view = View();
        QVERIFY(Show(view, cid));
        QStringList called;
        RecordOpens(&called);
        const QString sub = IdOf(view, QStringLiteral("子目录"));
        QSignalSpy opened(&view, &CFileView::opendir);
        view.OpenItem(sub);
        QVERIFY(called.isEmpty());
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toString(), sub);
        QCOMPARE(ModelRequest().cid, sub);
        QCOMPARE(view.GetDirId(), sub);
        QVERIFY(DeliverAsked());
        QTRY_COMPARE_WITH_TIMEOUT(view.GetFolder().GetId(), sub, 5000);
        QVERIFY(ShownNames(view).isEmpty());
    }

    // A window just shown under a pointer that has not moved since: a click
    // on a name's text opens the entry, decided from where the press lands.
    void nameOpensOnAPressWithoutAMove_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("file");
        QTest::newRow("a file") << "会议记录.docx" << true;
        QTest::newRow("a folder") << "子目录" << false;
    }

    void nameOpensOnAPressWithoutAMove()
    {
        QFETCH(QString, name);
        QFETCH(bool, file);
        const QString cid = Folder("资料", {"子目录/", "会议记录.docx"});
        QVERIFY(Deliver(cid));
        CFileView &view = View();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(Show(view, cid));
        QStringList opened;
        RecordOpens(&opened);
        const QString id = IdOf(view, name);
        auto *row = qobject_cast<CFileItem *>(view.GetItemById(id));
        QVERIFY(row);
        CTextLabel *label = row->GetName();
        const QPoint at(8, label->height() / 2);
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, at);
        if (file) {
            QCOMPARE(opened, QStringList{id});
        } else {
            QVERIFY(opened.isEmpty());
            QCOMPARE(ModelRequest().cid, id);
            QCOMPARE(view.GetDirId(), id);
        }
    }

    void compactNameClickOpensToTheRight()
    {
        const QString cid = Folder("资料", {"子目录/", "a.txt"});
        QVERIFY(Deliver(cid));
        CFileView &view = View(2);
        QVERIFY(Show(view, cid));
        const QString sub = IdOf(view, QStringLiteral("子目录"));
        auto *row = qobject_cast<CFileItem *>(view.GetItemById(sub));
        QVERIFY(row);
        QSignalSpy opened(&view, &CFileView::open);
        QSignalSpy dirs(&view, &CFileView::opendir);
        // The name takes a click over its text only.
        CTextLabel *name = row->GetName();
        const QPoint at(8, name->height() / 2);
        QMouseEvent move(QEvent::MouseMove,
                         at,
                         name->mapToGlobal(at),
                         Qt::NoButton,
                         Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(name, &move);
        QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first(), (QList<QVariant>{sub, cid}));
        QCOMPARE(dirs.count(), 1);
        QCOMPARE(view.GetOpenedId(), sub);
        // The column itself stays on its folder.
        QCOMPARE(view.GetDirId(), cid);
        view.Refill(false);
        row = qobject_cast<CFileItem *>(view.GetItemById(sub));
        QVERIFY(!row->GetArrow()->pixmap(Qt::ReturnByValue).isNull());
        auto *fileRow = qobject_cast<CFileItem *>(view.GetItemById(IdOf(view, "a.txt")));
        QVERIFY(fileRow->GetArrow()->pixmap(Qt::ReturnByValue).isNull());
    }

    void activeFrameAndDeselection()
    {
        const QString cid = Folder("资料", {"a.txt", "b.txt"});
        QVERIFY(Deliver(cid));
        CFileView &view = View();
        QVERIFY(Show(view, cid));
        view.SetActive(true);
        view.SelectAll(true, true);
        QCOMPARE(view.grab().toImage().pixelColor(0, 100), QColor(153, 153, 153));
        view.SetActive(false);
        QVERIFY(view.GetSelectedIds().isEmpty());
        QCOMPARE(CountLabel(view)->text(), QString());
        QCOMPARE(view.grab().toImage().pixelColor(0, 100), QColor(255, 255, 255));
    }
};

VYN_TEST_MAIN(TestFileView)
#include "tst_fileview.moc"
