// The upload's steps from values alone: the two task limits, the cloud folder
// to upload into, the paths split into files and folders, the name filter,
// the stop at the top of the local tree and the closing messages.
#include "client/browser/CloudFolderSource.h"
#include "client/browser/UploadIntake.h"
#include "testing/support/TestMain.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace {
// Limits small enough to cross in a row; the page gives the views' own.
const int kMaxAdd = 3;
// Counts the tasks already listed plus the new paths: 3 added to 7 gives 10 and still passes, 2
// added to 9 gives 11 and does not.
const int kMaxList = 10;

// Builds a new intake for each call, so no plan carries over between rows. The callback answers
// true for a name to leave out: exactly thumbs.db, or an ending of .tmp.
UploadIntake Intake()
{
    return UploadIntake(kMaxAdd, kMaxList, [](const QString &name) {
        return name == QLatin1String("thumbs.db") || name.endsWith(QLatin1String(".tmp"));
    });
}

// One line per record: parent part | kind | id | name | cloud target.
QStringList Lines(const UploadIntake::Plan &plan)
{
    QStringList lines;
    for (const UploadIntake::Record &record : plan.records) {
        const CNode &node = *record.node;
        // The type prints as 1 for a file and 0 for a folder. The node's parent id holds the cloud
        // folder to upload into, while the local parent is kept beside the node in the record, so
        // the line shows both.
        lines.append(QStringList{record.parent,
                                 QString::number(node.GetType()),
                                 node.GetId(),
                                 node.GetName(),
                                 node.GetParentId()}
                         .join(QLatin1String(" | ")));
    }
    return lines;
}
} // namespace

class TestUploadIntake : public QObject
{
    Q_OBJECT

private slots:
    void limits_data()
    {
        QTest::addColumn<int>("paths");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("warning");
        QTest::newRow("within both") << 3 << 7 << "";
        QTest::newRow("over the per-add limit") << 4 << 0 << "一次添加任务不能超过3个";
        QTest::newRow("over the list limit") << 2 << 9 << "任务列表总数不能超出10个";
        // Both limits are broken here, 4 over 3 and 4 + 9 = 13 over 10, and only the per-add text
        // comes back, which pins the order of the two checks.
        QTest::newRow("the per-add limit first") << 4 << 9 << "一次添加任务不能超过3个";
    }

    void limits()
    {
        QFETCH(int, paths);
        QFETCH(int, listed);
        QFETCH(QString, warning);
        const UploadIntake::Notice notice = Intake().CheckLimits(paths, listed);
        QCOMPARE(notice.text, warning);
        if (!warning.isEmpty()) {
            // The main window shows them as warnings.
            QCOMPARE(notice.kind, 1);
            QVERIFY(!notice.onPage);
        }
    }

    // A given target comes first, then the folder shown, unless that is 000_Vyn, where the scope
    // is taken. 555_Vyn with an empty scope falls back to 0, as an empty id does.
    void target_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("target");
        QTest::newRow("the folder shown") << "42"
                                          << ""
                                          << ""
                                          << "42";
        QTest::newRow("search results: their scope") << "000_Vyn"
                                                     << "42"
                                                     << ""
                                                     << "42";
        QTest::newRow("a filter started at the root") << "555_Vyn"
                                                      << ""
                                                      << ""
                                                      << "0";
        QTest::newRow("no folder shown") << ""
                                         << ""
                                         << ""
                                         << "0";
        QTest::newRow("a given target wins") << "000_Vyn"
                                             << "42"
                                             << "4242"
                                             << "4242";
    }

    void target()
    {
        QFETCH(QString, shown);
        QFETCH(QString, scope);
        QFETCH(QString, given);
        QFETCH(QString, target);
        QCOMPARE(UploadIntake::Target(CloudFolderSource(), shown, scope, given), target);
    }

    // The shown folder is passed as 7, so the last column is 7 throughout. These paths need not
    // exist, as a trailing slash marks a folder: C:/data/ gives the parent C:/, the name data
    // without its slash, and an id that keeps it.
    void paths_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("a file") << QStringList{"/home/u/a.txt"} << ""
                                << QStringList{"/home/u/ | 1 | /home/u/a.txt | a.txt | 7"} << false
                                << false;
        QTest::newRow("a folder with a trailing slash")
            << QStringList{"C:/data/"} << "" << QStringList{"C:/ | 0 | C:/data/ | data | 7"}
            << false << false;
        QTest::newRow("empty paths are skipped")
            << QStringList{"", "/home/u/a.txt"} << ""
            << QStringList{"/home/u/ | 1 | /home/u/a.txt | a.txt | 7"} << false << false;
        // The filter drops files only. Both files are left out and set the filtered flag, while
        // the folder thumbs.db/ still becomes a record, so the flag can be true beside a non-empty
        // plan.
        QTest::newRow("a filtered name, a folder of that name is not")
            << QStringList{"/home/u/thumbs.db", "/home/u/x.tmp", "/home/u/thumbs.db/"} << ""
            << QStringList{"/home/u/ | 0 | /home/u/thumbs.db/ | thumbs.db | 7"} << true << false;
        // The stop ends the walk but keeps what was taken: a.txt stays as a record, /home/ has the
        // parent / and stops, and b.txt after it is not reached.
        QTest::newRow("'/' parent without a target stops, earlier paths stay")
            << QStringList{"/home/u/a.txt", "/home/", "/home/u/b.txt"} << ""
            << QStringList{"/home/u/ | 1 | /home/u/a.txt | a.txt | 7"} << false << true;
        QTest::newRow("'root/' parent without a target stops")
            << QStringList{"root/home/"} << "" << QStringList() << false << true;
        QTest::newRow("'/' parent with a target")
            << QStringList{"/home/"} << "7" << QStringList{"/ | 0 | /home/ | home | 7"} << false
            << false;
        QTest::newRow("'root/' parent with a target")
            << QStringList{"root/a.txt"} << "7" << QStringList{"root/ | 1 | root/a.txt | a.txt | 7"}
            << false << false;
        // This path has the parent / and no target, which would stop the walk, but the name filter
        // is asked first. Swapping those two checks would turn a skipped file into a warning that
        // ends the walk.
        QTest::newRow("a filtered file at the top is skipped, not stopped")
            << QStringList{"/thumbs.db"} << "" << QStringList() << true << false;
    }

    void paths()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, given);
        QFETCH(QStringList, records);
        QFETCH(bool, filtered);
        QFETCH(bool, stopped);
        const UploadIntake::Plan plan = Intake().Take(paths, QStringLiteral("7"), given, false);
        QCOMPARE(Lines(plan), records);
        QCOMPARE(plan.filtered, filtered);
        QCOMPARE(plan.stop.text, stopped ? QStringLiteral("请选择正确的路径") : QString());
        if (stopped) {
            // In the page's own toast, as a warning.
            QVERIFY(plan.stop.onPage);
            QCOMPARE(plan.stop.kind, 1);
        }
    }

    // Special needs a given target and a request that is not from the shell; the shell row has the
    // same target 7 and yet stays plain.
    void special_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("fromShell");
        QTest::addColumn<bool>("special");
        QTest::newRow("into the shown folder") << "" << false << false;
        QTest::newRow("into a given target") << "7" << false << true;
        QTest::newRow("from the shell") << "7" << true << false;
    }

    void special()
    {
        QFETCH(QString, given);
        QFETCH(bool, fromShell);
        QFETCH(bool, special);
        QCOMPARE(Intake().Take({"/home/u/a.txt"}, "7", given, fromShell).special, special);
    }

    // Needs real files, since size and time are read from the disk, unlike the made-up paths of
    // the other tests.
    void fileRecord()
    {
        QTemporaryDir disk;
        QVERIFY(disk.isValid());
        const QString path = disk.filePath(QStringLiteral("笔记.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("12345");
        file.close();
        const QDateTime when = QDateTime::fromSecsSinceEpoch(1600000000);
        // Opened again only to set the time: the five bytes were flushed by the close before, as a
        // later write would replace the chosen time with the current one.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
        file.close();
        const QString link = disk.filePath(QStringLiteral("link.txt"));
        QVERIFY(QFile::link(path, link));
        for (const QString &taken : {path, link}) {
            const UploadIntake::Plan plan = Intake().Take({taken}, "7", QString(), false);
            QCOMPARE(plan.records.size(), 1);
            const CNode &node = *plan.records.first().node;
            // Through the link: the size and time of the file it leads to.
            QCOMPARE(node.GetSize(), qint64(5));
            QCOMPARE(node.GetUpdateTime(), QStringLiteral("1600000000"));
            QVERIFY(node.IsLocal());
        }
    }

    void closing_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("fromShell");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("uploadPage");
        const QString added = QStringLiteral("已成功添加到上传列表");
        const QString filteredText = QStringLiteral("文件被过滤，请检查上传过滤规则");
        const QStringList file{"/home/u/a.txt"};
        // Leaves one record and sets the filtered flag, so either message could be due; the rows
        // using it show which one wins.
        const QStringList fileAndFiltered{"/home/u/a.txt", "/home/u/x.tmp"};
        QTest::newRow("handed over") << file << "" << false << true << added << false;
        QTest::newRow("success takes the filter warning's place")
            << fileAndFiltered << "" << false << true << added << false;
        QTest::newRow("all filtered")
            << QStringList{"/home/u/x.tmp"} << "" << false << true << filteredText << false;
        // A given target without the shell silences the success text only; the next row shows the
        // filter warning still coming through.
        QTest::newRow("a given target shows no success")
            << file << "7" << false << true << "" << false;
        QTest::newRow("a given target still warns of filtered files")
            << fileAndFiltered << "7" << false << true << filteredText << false;
        QTest::newRow("from the shell: success and the upload page")
            << file << "7" << true << true << added << true;
        // With the store not loaded there is no success to report, so the filter warning that lost
        // to it above is shown instead.
        QTest::newRow("the upload store not loaded yet")
            << fileAndFiltered << "" << true << false << filteredText << false;
        // The empty path is skipped without counting as filtered, which leaves neither message.
        QTest::newRow("nothing at all") << QStringList{""} << "" << false << true << "" << false;
    }

    // Runs the plan from Take straight into Closing. The same target and shell flag go to both,
    // since Closing is handed them again beside the plan.
    void closing()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, given);
        QFETCH(bool, fromShell);
        QFETCH(bool, loaded);
        QFETCH(QString, message);
        QFETCH(bool, uploadPage);
        const UploadIntake::Plan plan = Intake().Take(paths, "7", given, fromShell);
        const UploadIntake::Notice notice = UploadIntake::Closing(plan, loaded, fromShell, given);
        QCOMPARE(notice.text, message);
        // Through the main window, as information.
        QVERIFY(!notice.onPage);
        QCOMPARE(notice.kind, 0);
        // Asked apart from the message and without the target: among these rows only the shell
        // request on a loaded store opens the page.
        QCOMPARE(UploadIntake::ShowsUploadPage(plan, loaded, fromShell), uploadPage);
    }
};

VYN_TEST_MAIN(TestUploadIntake)
#include "tst_uploadintake.moc"
