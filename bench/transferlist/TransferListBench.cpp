// One tick of the download list (reload of the store's tasks, repaint of the
// visible rows, the finished count) with 1,000 and with 100,000 tasks, each
// holding a pending and a failed element, and the repaint alone. Each size
// runs in a child process of its own, on a store loaded from its database as
// at the program's start.
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/TransferCodes.h"
#include "client/transferui/CTransferListView.h"
#include "client/transferui/FileTransferUI.h"
#include "client/widgets/WidgetSetup.h"
#include "resources/VynResources.h"
#include "testing/support/StoreFixture.h"
#include "testing/support/TestHome.h"
#include "testing/support/WidgetFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
const int kSmall = 1000;
const int kLarge = 100000;
// Odd, so that Median has a true middle value: the fourth of seven.
const int kRuns = 7;
const int kRunning = 10;

QString TaskId(int i)
{
    // Padded to six digits, 42 gives task-000042, so ids sort as text in the order of their
    // numbers for every index used here.
    return QStringLiteral("task-%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Statuses in a mix: waiting, stopped and finished; a few run after loading.
int Status(int i)
{
    static const int statuses[] = {
        TASK_STATUS_WAITING, TASK_STATUS_STOPPED, TASK_STATUS_FILE_FINISHED, TASK_STATUS_STOPPED};
    // The index picks the status by its remainder: of 1,000 tasks 250 are waiting, 500 stopped and
    // 250 finished, and both sizes have the same proportions.
    return statuses[i % 4];
}

// Creates the tables, then fills them through a connection of its own in one transaction. The
// first failure ends the loop and skips the commit, so the caller gets either every row or false.
bool WriteDatabase(const QString &path, int count)
{
    if (!StoreFixture::Exec(path, StoreFixture::TableStatements()))
        return false;
    bool ok = true;
    {
        // The inner block ends the life of the connection handle and both queries before
        // removeDatabase, which Qt requires: a connection still in use there brings a warning and
        // leaves the queries invalid.
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        ok = db.open() && db.transaction();
        QSqlQuery task(db);
        // The placeholders are filled by position, so the addBindValue calls below must keep the
        // order of the question marks here; the same holds for the element insert.
        task.prepare(QStringLiteral("insert into file values(?, 1, ?, '42', ?, ?, ?, ?, "
                                    "'/home/user/Downloads/', ?, '', '', 0, 0, ?, ?)"));
        QSqlQuery element(db);
        element.prepare(QStringLiteral("insert into element values(?, 1, ?, '42', ?, ?, ?, "
                                       "'/home/user/Downloads/', ?, '', '', '', 0, ?, ?, ?, 0, "
                                       "?, '', '', '', ?)"));
        for (int i = 0; ok && i < count; ++i) {
            const QString id = TaskId(i);
            const QString name = QStringLiteral("影片 %1.mkv").arg(i);
            const int status = Status(i);
            task.addBindValue(id);
            task.addBindValue(QStringLiteral("f") + id);
            task.addBindValue(name);
            task.addBindValue(name);
            task.addBindValue(1 << 20);
            // Finished tasks get the full 1048576, all others 262144, a quarter of it.
            task.addBindValue(status == TASK_STATUS_FILE_FINISHED ? 1 << 20 : 1 << 18);
            task.addBindValue(QStringLiteral("p") + id);
            task.addBindValue(status);
            task.addBindValue(status == TASK_STATUS_STOPPED ? TRANSFER_ERROR_NETWORK : 0);
            ok = task.exec();
            // One pending and one failed element each.
            for (int list : {ELEMENT_LIST_PENDING, ELEMENT_LIST_FAILED}) {
                // The list number in the key keeps the task's two elements apart, since both share
                // its id and name.
                const QString key = QStringLiteral("%1-%2").arg(id).arg(list);
                element.addBindValue(id);
                element.addBindValue(key);
                element.addBindValue(name);
                element.addBindValue(name);
                element.addBindValue(1 << 20);
                element.addBindValue(key);
                element.addBindValue(list == ELEMENT_LIST_FAILED ? 2 : 0);
                element.addBindValue(list == ELEMENT_LIST_FAILED ? TRANSFER_ERROR_NETWORK : 0);
                element.addBindValue(list == ELEMENT_LIST_FAILED ? 414 : 0);
                element.addBindValue(list == ELEMENT_LIST_FAILED
                                         ? QStringLiteral("文件含违规内容！@@@&source_key=k")
                                         : QString());
                element.addBindValue(list);
                // The insert stands before "&& ok" so that it runs in any case, while an earlier
                // failure still carries through to the result.
                ok = element.exec() && ok;
            }
        }
        ok = ok && db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return ok;
}

// Takes its own copy, so sorting leaves the caller's order alone. The list must not be empty; with
// an even count the upper of the two middle values is returned.
double Median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The child's side: builds the database, loads the store from it, shows the page and times the
// ticks. Its one line on standard output is what Run parses, so messages go to standard error.
int Measure(int argc, char **argv, int count)
{
    // Qt picks its platform plugin when the application object is made, so this has to come first;
    // it lets the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestHome::Isolate();
    QApplication app(argc, argv);
    WidgetFixture::UseFixedFont();
    InitVynResources();
    DataCenter *center = DataCenter::GetInstance();
    center->InitPixmaps();
    InstallWidgetHooks();
    center->SetLoginInfo({{"cookie", "UID=90;"}}, QStringLiteral("90"), 0);
    const QString folder = SettingManager::GetInstance()->GetUserPath();
    QDir().mkpath(folder);
    if (!WriteDatabase(folder + QStringLiteral("/download.db"), count)) {
        std::fprintf(stderr, "bench: the database could not be written\n");
        return 1;
    }
    center->InitTransferData();
    // The count is compared as well, so that a partly loaded store is never timed as if it were
    // the full size.
    if (!center->LoadTransfer(false) || center->GetTaskCount(false) != count) {
        std::fprintf(stderr, "bench: the store did not load\n");
        return 1;
    }
    // The tasks set running are 1, 8, 15 and so on up to 64, which exist in both sizes, so both
    // lists have the same number of them.
    for (int i = 0; i < kRunning; ++i)
        center->SetTaskStatus(false, TaskId(i * 7 + 1), TASK_STATUS_TRANSFERRING);

    // One hour, set before the page and its list exist, so that the ticks measured are the ones
    // TickForTest makes and no periodic one falls between them.
    CTransferListView::SetTickPeriodForTest(3600 * 1000);
    FileTransferUI page(nullptr, TRANSFER_DOWNLOAD);
    page.resize(1100, 700);
    page.show();
    page.Reset(true, true);
    // Handles the events that showing and resetting the page queued, so that their cost does not
    // land in the first run.
    QApplication::processEvents();
    CTransferListView *list = page.GetList();
    QImage canvas(page.size(), QImage::Format_ARGB32_Premultiplied);
    QVector<double> ticks;
    QVector<double> repaints;
    QElapsedTimer timer;
    for (int run = 0; run < kRuns; ++run) {
        timer.restart();
        // Rendering into the image paints at once, where an ordinary update would wait for the
        // event loop and fall outside the timer. The canvas is made before the loop, so its
        // allocation is not counted.
        list->TickForTest();
        {
            QPainter painter(&canvas);
            list->render(&painter);
        }
        ticks.append(timer.nsecsElapsed() / 1e6);
        timer.restart();
        list->RepaintRows();
        {
            QPainter painter(&canvas);
            list->render(&painter);
        }
        repaints.append(timer.nsecsElapsed() / 1e6);
    }
    QStringList rows;
    list->GetItemIds(&rows);
    // Pairs of name=value with single spaces between them: Run splits on those, and Compare looks
    // the values up by these names.
    std::printf("tick_ms=%.3f repaint_ms=%.3f rows=%d\n",
                Median(ticks),
                Median(repaints),
                int(rows.size()));
    return 0;
}

// Starts this same program as a child and waits for it without a limit. An empty map means that
// the child failed, which Compare tests for.
QMap<QString, double> Run(const QString &program, int count)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--tasks"), QString::number(count)});
    QMap<QString, double> values;
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return values;
    const QString line = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    for (const QString &pair : line.split(QLatin1Char(' '))) {
        const int at = pair.indexOf(QLatin1Char('='));
        // From "tick_ms=1.250" this stores 1.25 under tick_ms; a word without a name before an
        // equals sign is passed over.
        if (at > 0)
            values.insert(pair.left(at), pair.mid(at + 1).toDouble());
    }
    return values;
}

void Row(const char *title,
         const char *key,
         int decimals,
         const QMap<QString, double> &small,
         const QMap<QString, double> &large)
{
    const double a = small.value(QString::fromLatin1(key));
    const double b = large.value(QString::fromLatin1(key));
    // The last column is large over small: 2.0 and 5.0 print 2.50. A missing key reads as 0, and a
    // small value of 0 prints the ratio as 0 instead of dividing by it.
    std::printf("%-34s %12.*f %12.*f %8.2f\n", title, decimals, a, decimals, b, a > 0 ? b / a : 0);
}

int Compare(const QString &program)
{
    // Run returns only when its child has ended, so the two sizes never compete for the machine.
    const QMap<QString, double> small = Run(program, kSmall);
    const QMap<QString, double> large = Run(program, kLarge);
    if (small.isEmpty() || large.isEmpty()) {
        std::fprintf(stderr, "bench: a measurement failed\n");
        return 1;
    }
    // The targets are printed for the reader to compare; the exit code tells only whether both
    // measurements were made.
    std::printf("Download list of 1100 x 700 pixels, median of %d ticks\n"
                "(target: tick ratio at most 100, 100,000 tick under 100 ms, repaint ratio at "
                "most 1.5)\n\n",
                kRuns);
    std::printf("%-34s %12s %12s %8s\n", "tasks", "1,000", "100,000", "ratio");
    Row("rows shown", "rows", 0, small, large);
    Row("one tick (reload and repaint), ms", "tick_ms", 3, small, large);
    Row("repaint of the rows alone, ms", "repaint_ms", 3, small, large);
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    // The child branch comes before any application object is made, because Measure creates its
    // own QApplication and a process may hold only one.
    if (argc == 3 && std::strcmp(argv[1], "--tasks") == 0)
        return Measure(argc, argv, std::atoi(argv[2]));
    QCoreApplication app(argc, argv);
    return Compare(QCoreApplication::applicationFilePath());
}
