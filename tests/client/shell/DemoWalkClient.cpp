/*
 * Runs the real client against a demo service and walks it through its windows, judging progress
 * by window titles, painted colours and the client's own log. SignIn comes before the other steps
 * on the client: it starts the process, marks where its output begins and stores the main window
 * that OpenLabel and Seen use. One runtime folder ties everything together, being handed to the
 * service and the client's environment, holding the output file and identifying leftover
 * processes. Steps that return a string return an empty one on success and otherwise say what went
 * wrong.
 */
#include "DemoWalkClient.h"

#include "LoginWindowDriver.h"
#include "testing/support/TestHome.h"
#include "testing/support/X11Desktop.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

using namespace X11Desktop;

namespace {
// The folder icon's yellow: the drive's rows have been painted.
const QColor kFolderYellow(0xFF, 0xD0, 0x5C);
// The three dots of the "更多" row's icon, two pixels each, four apart.
const QColor kMoreDots(0x84, 0x89, 0x93);
constexpr int kMoreDotStep = 4;
// Enough of the service's log to see the first listing among what followed.
constexpr int kAnswersShown = 40;

// The main window's column between its side bar and the page: the navigator
// and, below it, the label panel, as tall as the window.
QRect LeftColumn(const QImage &window)
{
    // With the files page at 237, 61 the column starts at 62, 61 and is 175 wide; in a window 756
    // high it is 695 tall.
    constexpr int kSideBarWidth = 62;
    const int top = DemoWalkClient::kFilesPage.top();
    return QRect(kSideBarWidth,
                 top,
                 DemoWalkClient::kFilesPage.left() - kSideBarWidth,
                 window.height() - top);
}

// For x = 100 the dots are looked for at 100, 104 and 108 and the gaps at 102 and 106. The gaps
// keep a solid stroke of the same grey from passing as the icon. The caller must leave room for
// the 8 pixels read to the right of x.
bool IsMoreIcon(const QImage &image, int x, int y)
{
    const auto dot = [&](int step) {
        return Near(image.pixel(x + step * kMoreDotStep, y), kMoreDots, 12);
    };
    const auto gap = [&](int step) {
        return !Near(image.pixel(x + step * kMoreDotStep + 2, y), kMoreDots, 40);
    };
    return dot(0) && gap(0) && dot(1) && gap(1) && dot(2);
}

// Keeps the picture beside the suite's other output, where it outlives the
// runtime folder; says what became of it.
QString Kept(const QImage &shown)
{
    if (shown.isNull())
        return QStringLiteral("gave no picture");
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Named after the test program, so a later picture from the same program replaces the earlier
    // one.
    const QString file = QDir::current().absoluteFilePath(name + QStringLiteral("-seen.png"));
    return shown.save(file) ? QStringLiteral("showed ") + file
                            : QStringLiteral("showed a picture that was not saved");
}

// The "更多" row's icon in the area; null when it does not show.
QPoint FindMoreIcon(const QImage &image, QRect area)
{
    // Trimming 12 pixels off the right keeps the last dot, 8 pixels on from x, inside the image.
    area &= image.rect().adjusted(0, 0, -3 * kMoreDotStep, 0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (IsMoreIcon(image, x, y))
                return QPoint(x, y);
        }
    }
    // A null point is 0, 0. The column searched begins at 62, 61, so a real hit is never taken for
    // a miss.
    return QPoint();
}
} // namespace

const QRect DemoWalkClient::kFilesPage(237, 61, 843, 695);

DemoWalkClient::~DemoWalkClient()
{
    if (m_vyn.state() != QProcess::NotRunning) {
        m_vyn.kill();
        m_vyn.waitForFinished(5000);
    }
    // A client that restarted itself, and what it started, are no children of ours.
    for (const char *program : {"Vyn", "VynSupport"}) {
        // Running matches on this test's runtime folder, so clients started elsewhere with another
        // folder are left alone.
        for (const qint64 pid : Running(QLatin1String(program)))
            ::kill(pid_t(pid), SIGKILL);
    }
}

QString DemoWalkClient::RestartService(const QString &serviceProgram)
{
    // The old service stops before the new one starts, on the same runtime folder that the
    // client's environment was built from.
    m_service.Stop();
    if (!m_service.Start(serviceProgram, m_runtime.path()))
        return QStringLiteral("the demo service did not start again");
    return QString();
}

QString DemoWalkClient::SignIn(const QString &clientProgram, bool remember)
{
    m_vyn.setProcessEnvironment(m_service.ClientEnvironment(m_runtime.path()));
    m_vyn.setProcessChannelMode(QProcess::MergedChannels);
    // A file, not a pipe: a client that restarts itself writes on into it
    // after this process has ended.
    m_outputStart = QFileInfo(OutputPath()).size();
    // Emptied together with the new start offset, because Written reads from their sum. If an
    // earlier run left 5000 bytes in the file, reading begins at 5000 and its log lines are not
    // counted again.
    m_output.clear();
    // Append keeps the earlier output; truncating the file would leave the offset just taken
    // pointing past its end.
    m_vyn.setStandardOutputFile(OutputPath(), QIODevice::Append);
    // Level 1 logs the folder view's loads, which the walks wait for.
    m_vyn.start(clientProgram, m_logged ? QStringList{"--h=0", "--l=1"} : QStringList{"--h=0"});
    if (!m_vyn.waitForStarted())
        return QStringLiteral("the client did not start");
    const WId login = WaitForWindow(QStringLiteral("^登录$"), kWaitMs);
    if (login == 0)
        return QStringLiteral("the login window did not appear");
    if (!QTest::qWaitFor([&] { return LoginWindowDriver::QrCodeShows(login); }, kWaitMs))
        return QStringLiteral("the login window's QR code did not come");
    if (remember && !Click(login, LoginWindowDriver::kRememberBox))
        return QStringLiteral("下次自动登录 was not ticked");
    const QString failure = LoginWindowDriver::SignIn(login, "10001", "demo123");
    if (!failure.isEmpty())
        return failure;
    m_main = WaitForWindow(QStringLiteral("^Vyn$"), kWaitMs);
    if (m_main == 0)
        return QStringLiteral("no main window");
    // Only a client started with logging is held to this line; otherwise the painted folders below
    // are the sole sign that the drive has loaded.
    if (m_logged
        && !QTest::qWaitFor([&] { return Logged(QStringLiteral("fill data : 0 0")) > 0; }, kWaitMs))
        return QStringLiteral("the drive's top folder was not filled");
    // Declared outside the lambda so that after a timeout the last picture grabbed is the one
    // reported.
    QImage shown;
    if (!QTest::qWaitFor(
            [&] {
                shown = Grab(m_main);
                return HasColour(shown, {280, 200, 30, 30}, kFolderYellow, 30);
            },
            kWaitMs)) {
        // Too long for a failure message, which the test library cuts short.
        qInfo().noquote() << Seen(shown);
        return QStringLiteral("the drive's folders were not painted (what showed is above)");
    }
    return QString();
}

QString DemoWalkClient::Seen(const QImage &shown)
{
    QString seen = QStringLiteral("the main window %1 %2").arg(m_main).arg(Kept(shown));
    seen += m_vyn.state() == QProcess::NotRunning
                ? QStringLiteral("; the client ended (status %1, code %2)")
                      .arg(int(m_vyn.exitStatus()))
                      .arg(m_vyn.exitCode())
                : QStringLiteral("; the client runs");
    // The client's home is the test's.
    QDirIterator reports(TestHome::Path(), {"*.dmp"}, QDir::Files, QDirIterator::Subdirectories);
    while (reports.hasNext())
        seen += QStringLiteral("; crash report ") + reports.next();
    // The text below ends with the last 40 answers at most: of 55 it skips the first 15, and of 12
    // it shows all.
    const QStringList answered = m_service.Answered();
    return seen + QStringLiteral("\nwindows shown (id, program, process, title, place):\n")
           + ShownWindows() + QStringLiteral("\nthe service's last answers:\n")
           + answered.mid(qMax(0, answered.size() - kAnswersShown)).join(QLatin1Char('\n'));
}

// Starts a second client in the same environment while m_vyn is left as it is. True means the
// second one ended by itself with code 0 within the wait; one still running then is killed when
// its QProcess is destroyed.
bool DemoWalkClient::RunAgain(const QString &clientProgram, const QStringList &args)
{
    QProcess second;
    second.setProcessEnvironment(m_service.ClientEnvironment(m_runtime.path()));
    second.start(clientProgram, args);
    return second.waitForFinished(kWaitMs) && second.exitStatus() == QProcess::NormalExit
           && second.exitCode() == 0;
}

// Follows only the process started by SignIn: when a client restarts itself, this is about the
// first process, not its successor. A crash or a non-zero code gives false.
bool DemoWalkClient::Ended()
{
    const bool ended = m_vyn.waitForFinished(kWaitMs);
    return ended && m_vyn.exitStatus() == QProcess::NormalExit && m_vyn.exitCode() == 0;
}

QList<qint64> DemoWalkClient::Running(const QString &program) const
{
    // The entries of environ are separated by zero bytes and compared whole, so a folder whose
    // path merely begins with this one does not match.
    const QByteArray runtime = "XDG_RUNTIME_DIR=" + QFile::encodeName(m_runtime.path());
    QList<qint64> pids;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        if (ProgramOf(pid) != program)
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        // A process that has gone, or whose environment may not be read, fails to open and is
        // passed over.
        if (environment.open(QIODevice::ReadOnly)
            && environment.readAll().split('\0').contains(runtime))
            pids.append(pid);
    }
    return pids;
}

QString DemoWalkClient::OutputPath() const
{
    return m_runtime.path() + QStringLiteral("/client-output");
}

// Reads only what was added since the last call: with a start of 5000 and 1200 bytes already held,
// it seeks to 6200. The reference is to the member itself, so the text behind it grows with later
// calls and is emptied by SignIn.
const QByteArray &DemoWalkClient::Written()
{
    QFile output(OutputPath());
    if (output.open(QIODevice::ReadOnly) && output.seek(m_outputStart + m_output.size()))
        m_output += output.readAll();
    return m_output;
}

// Counts over everything written since the last SignIn, so to see a new occurrence a caller must
// compare with an earlier count.
int DemoWalkClient::Logged(const QString &text)
{
    return Written().count(text.toUtf8());
}

QString DemoWalkClient::Output()
{
    return QString::fromUtf8(Written());
}

QString DemoWalkClient::LastOutput()
{
    // Cuts by bytes, so the first character may be half of a multi-byte one and decode as a
    // replacement mark.
    return QString::fromUtf8(Written().right(4000));
}

QString DemoWalkClient::OpenLabel(const QColor &colour)
{
    const QImage shown = Grab(m_main);
    const QRect column = LeftColumn(shown);
    // A click on a row's text, away from the edit and delete buttons it
    // shows at its right end under the pointer.
    const int textX = column.left() + column.width() / 2;
    // The label's colour gives the row's height in the window, while the click goes to the middle
    // of the column.
    const QPoint icon = FindColour(shown, column, colour, 8);
    if (!icon.isNull())
        return Click(m_main, QPoint(textX, icon.y())) ? QString()
                                                      : QStringLiteral("the row was not clicked");
    const QPoint more = FindMoreIcon(shown, column);
    if (more.isNull())
        return QStringLiteral("the label is neither in the panel nor behind 更多");
    // Listed before the click, so that the pop-up can be told from the windows the client already
    // had.
    const QList<WId> windows = VisibleWindowIds(ProcessId());
    if (!Click(m_main, QPoint(textX, more.y())))
        return QStringLiteral("更多 was not clicked");
    const WId popup = WaitForNewWindow(ProcessId(), windows, kWaitMs);
    if (popup == 0)
        return QStringLiteral("no pop-up of the other labels");
    QPoint row;
    // Grabbed again on each try, as a window can be on screen before its rows are painted.
    if (!QTest::qWaitFor(
            [&] {
                const QImage labels = Grab(popup);
                row = FindColour(labels, labels.rect(), colour, 8);
                return !row.isNull();
            },
            kWaitMs)) {
        return QStringLiteral("the label is not in the pop-up");
    }
    // 30 pixels right of the colour found, at the same height, so the click lands beside the mark
    // within its row.
    return Click(popup, QPoint(row.x() + 30, row.y()))
               ? QString()
               : QStringLiteral("the pop-up's row was not clicked");
}

// A failed request and an empty folder both give an empty list.
QList<DemoService::Entry> DemoWalkClient::Listed(const QString &folderId)
{
    QList<DemoService::Entry> entries;
    return m_service.Entries(folderId, &entries) ? entries : QList<DemoService::Entry>();
}

// In main window coordinates: 450 lies within the files page, which spans 237 to 1079. Index 0
// gives kRowTop itself, and the index is not checked against the number of rows.
QPoint DemoWalkClient::Row(int index)
{
    return QPoint(450, kRowTop + index * kRowHeight);
}

// Gives the first match, or -1 when the id is absent. Test for that before passing the index to
// Row, which would turn -1 into a point one row height above the first row.
int DemoWalkClient::IndexOf(const QList<DemoService::Entry> &entries, const QString &id)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).id == id)
            return i;
    }
    return -1;
}
