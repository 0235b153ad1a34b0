// The column view against the fake service with the file-system thread
// running: how many columns fit, which folder each lists, cutting the path
// and moving between columns.
#include "client/browser/CColumWidget.h"
#include "client/browser/CloudFolderSource.h"
#include "resources/VynResources.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FilesPageFixture.h"
#include "testing/support/TestMain.h"

using namespace FileViewFixture;
using namespace FilesPageFixture;

namespace {
// Upper limit in milliseconds; the waits end as soon as their condition holds.
const int kWait = 20000;
}

class TestColumWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<Worker> m_worker;
    // Owns the column view through Qt's parent link, so resetting it deletes m_columns too. That
    // pointer is then stale until Columns() runs again.
    std::unique_ptr<QWidget> m_host;
    CloudFolderSource m_source;
    CColumWidget *m_columns = nullptr;

    // Builds the view at the given width, which decides how many columns fit. Tests that want the
    // folder at hand call Load before OpenPath; the waiting tests leave that out on purpose.
    CColumWidget &Columns(int width)
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(width, 500);
        m_columns = new CColumWidget(m_host.get(), &m_source, false);
        m_columns->setGeometry(0, 0, width, 500);
        m_host->show();
        return *m_columns;
    }

    // Folders nested depth deep under the root; the ids from the root down.
    QStringList Chain(int depth)
    {
        // The index in the list equals the depth: Chain(2) returns three ids, with the root at 0
        // and the deepest folder at 2.
        QStringList path{QStringLiteral("0")};
        qint64 parent = 0;
        for (int i = 0; i < depth; ++i) {
            parent = m_api->AddFolder(QStringLiteral("层%1").arg(i), parent);
            path.append(QString::number(parent));
        }
        return path;
    }

    // The thread loads a folder as when the user went there.
    static void Load(const QString &cid)
    {
        // The request only tells the file-system thread what to list, so m_worker must be running.
        // If the wait times out, the macro fails the test but returns from this helper alone, and
        // the caller goes on.
        Center()->SetFileListRequest(cid, 0, QString(), QString(), 0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(Center()->IsDirPageLoaded(cid, 0), kWait);
    }

    // Gives one entry per column, so positions are kept. A hidden column and a visible one without
    // a folder both read as an empty string.
    static QStringList Shown(const CColumWidget &columns)
    {
        QStringList ids;
        for (CFileView *column : columns.GetColumns())
            ids.append(column->isHidden() ? QString() : column->GetDirId());
        return ids;
    }

    // Gives -1 when the current view is not among the columns.
    int CurrentIndex() { return m_columns->GetColumns().indexOf(m_columns->GetCurrentView()); }

private slots:
    void initTestCase() { InitVynResources(); }

    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        Center()->ClearDirNodes();
        // The folder the previous row went to would be the new thread's
        // first listing, from a service whose ids start again.
        Center()->SetFileListRequest(QStringLiteral("0"), 0, QString(), QString(), 0, 0);
        // The thread starts last, after the cache is cleared and the request points at the root,
        // so it finds no leftovers from the previous row.
        m_worker = std::make_unique<Worker>();
    }

    void cleanup()
    {
        // The widget goes first, then the thread, then the service, so each is gone before what it
        // relies on.
        m_host.reset();
        m_worker.reset();
        m_api.reset();
    }

    void columnsThatFit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        // Columns are 300 wide and only whole ones count: 950 holds three with 50 left over, 250
        // holds none and 1600 holds five.
        QTest::newRow("950") << 950 << 3;
        QTest::newRow("250") << 250 << 0;
        QTest::newRow("1600") << 1600 << 5;
    }

    void columnsThatFit()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        // Seven folders, counting the root, are more than the five columns, so every column that
        // fits has a folder to list.
        const QStringList path = Chain(6);
        Load(path.last());
        CColumWidget &columns = Columns(width);
        columns.OpenPath(path.last(), false);
        QCOMPARE(columns.GetPath(), path);
        QCOMPARE(columns.GetColumnCount(), count);
        for (int i = 0; i < CColumWidget::kColumns; ++i) {
            CFileView *column = columns.GetColumns()[i];
            // Columns past the count must be hidden and hold no folder. The others stand side by
            // side with a margin of 5 above and below: 5 + 490 + 5 = 500.
            QCOMPARE(column->isHidden(), i >= count);
            if (i < count)
                QCOMPARE(column->geometry(), QRect(i * 300, 5, 300, 490));
            else
                QVERIFY(column->GetDirId().isEmpty());
        }
    }

    void deepPathShowsItsLastFolders()
    {
        const QStringList path = Chain(6);
        Load(path.last());
        CColumWidget &columns = Columns(950);
        columns.OpenPath(path.last(), false);
        // Seven folders do not fit in three columns, so the view shows the end of the path,
        // indexes 4 to 6, and leaves out the top levels.
        QCOMPARE(Shown(columns), (QStringList{path[4], path[5], path[6], "", ""}));
        // A column's opened id is the folder listed in the column to its right; the last column
        // has none.
        QCOMPARE(columns.GetColumns()[0]->GetOpenedId(), path[5]);
        QCOMPARE(columns.GetColumns()[1]->GetOpenedId(), path[6]);
        QCOMPARE(columns.GetColumns()[2]->GetOpenedId(), QString());
        QCOMPARE(CurrentIndex(), 2);
    }

    void shortPathLeavesColumnsEmpty()
    {
        Load(QStringLiteral("0"));
        CColumWidget &columns = Columns(950);
        columns.OpenPath(QStringLiteral("0"), false);
        // Three columns fit, but the path has one folder, so only the first column gets an id.
        QCOMPARE(Shown(columns), (QStringList{"0", "", "", "", ""}));
    }

    void openingFromAnEarlierColumnCutsThePath()
    {
        const QStringList path = Chain(3);
        Load(path.last());
        const QString other
            = QString::number(m_api->AddFolder(QStringLiteral("旁支"), path[1].toLongLong()));
        CColumWidget &columns = Columns(1600);
        columns.OpenPath(path.last(), false);
        QCOMPARE(columns.GetPath().size(), 4);
        // The second argument is the folder listed by the column the open came from. The path is
        // cut after it and the new folder appended: root, path[1], path[2], path[3] becomes root,
        // path[1], other.
        columns.OnOpen(other, path[1]);
        QCOMPARE(columns.GetPath(), (QStringList{"0", path[1], other}));
        // The open also moves the model's request to the new folder, which is what the thread
        // lists next.
        QCOMPARE(ModelRequest().cid, other);
        QCOMPARE(Shown(columns), (QStringList{"0", path[1], other, "", ""}));
        // A folder already on the path changes nothing.
        columns.OnOpen(path[1], QStringLiteral("not on the path"));
        QCOMPARE(columns.GetPath(), (QStringList{"0", path[1], other}));
    }

    void pseudoIdOpensTheRoot()
    {
        Load(QStringLiteral("0"));
        CColumWidget &columns = Columns(950);
        columns.OpenPath(QStringLiteral("000_Vyn"), true);
        // The pseudo id itself does not appear in the path; the root stands in its place.
        QCOMPARE(columns.GetPath(), QStringList{"0"});
    }

    void openingWaitsForTheFolder()
    {
        const QStringList path = Chain(2);
        // Load is left out here, so the folder is not cached when OpenPath asks for it and the
        // path stays empty for now.
        CColumWidget &columns = Columns(950);
        columns.OpenPath(path.last(), false);
        QVERIFY(columns.GetPath().isEmpty());
        Center()->SetFileListRequest(path.last(), 0, QString(), QString(), 0, 0);
        // No second OpenPath is needed: the pending open completes by itself once the thread has
        // loaded the folder.
        QTRY_COMPARE_WITH_TIMEOUT(columns.GetPath(), path, kWait);
    }

    void openingFromAColumnDropsAnOpenStillWaiting()
    {
        const QStringList path = Chain(2);
        Load(QStringLiteral("0"));
        CColumWidget &columns = Columns(950);
        columns.OpenPath(QStringLiteral("0"), false);
        // The deepest folder is not cached: that open waits for it while
        // the first column still lists the root.
        columns.OpenPath(path[2], false);
        columns.OnOpen(path[1], QStringLiteral("0"));
        QCOMPARE(columns.GetCurrentView()->GetDirId(), path[1]);
        // Loading the awaited folder now gives the earlier open everything it was waiting for, so
        // only its having been dropped keeps the path unchanged.
        Load(path[2]);
        // Ticks of the pending open's timer would lay out the awaited folder.
        QTest::qWait(CColumWidget::kRetryMs * 10);
        QVERIFY(!columns.GetPath().contains(path[2]));
        QCOMPARE(columns.GetCurrentView()->GetDirId(), path[1]);
    }

    void focusBetweenColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("moved");
        // Three columns fit at 950 and the last is current. The next one is hidden, so the move
        // returns false and the index stays 2.
        QTest::newRow("next into a hidden column") << 950 << "n" << 2 << false;
        // With all five columns shown, the move from index 4 goes round to 0.
        QTest::newRow("next wraps with five") << 1600 << "n" << 0 << true;
        QTest::newRow("previous") << 950 << "p" << 1 << true;
        // The index goes 2, 1, 0 and stays 0; the third move still returns true.
        QTest::newRow("previous stays on the first") << 950 << "ppp" << 0 << true;
    }

    void focusBetweenColumns()
    {
        QFETCH(int, width);
        QFETCH(QString, moves);
        QFETCH(int, index);
        QFETCH(bool, moved);
        const QStringList path = Chain(6);
        Load(path.last());
        CColumWidget &columns = Columns(width);
        columns.OpenPath(path.last(), false);
        bool result = false;
        // Only the last move's return value is kept for the comparison.
        for (QChar move : moves)
            result
                = move == QLatin1Char('n') ? columns.FocusNextColumn() : columns.FocusPrevColumn();
        QCOMPARE(result, moved);
        QCOMPARE(CurrentIndex(), index);
        CFileView *current = columns.GetCurrentView();
        // Moving into a column selects the folder opened from it. The deepest column has no opened
        // folder, so there is nothing to compare there.
        if (!current->GetOpenedId().isEmpty() && moved)
            QCOMPARE(current->GetSelectedIds(), QStringList{current->GetOpenedId()});
    }

    void resetHidesEverything()
    {
        Load(QStringLiteral("0"));
        CColumWidget &columns = Columns(950);
        columns.OpenPath(QStringLiteral("0"), false);
        QVERIFY(columns.Reset());
        QVERIFY(columns.isHidden());
        for (CFileView *column : columns.GetColumns())
            QVERIFY(column->isHidden() && column->GetDirId().isEmpty());
        // Reset returns true when it had something to hide; a second call finds the view already
        // reset and returns false.
        QVERIFY(!columns.Reset());
    }
};

VYN_TEST_MAIN(TestColumWidget)
#include "tst_columwidget.moc"
