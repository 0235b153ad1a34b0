/*
 * Ties the fake service, three temporary folders and the runner's process together for one row.
 * Open fills the pointers that the accessors dereference, so these may be used only between an
 * Open that succeeded and Close. Start then records which store file the run uses, and ReadStore
 * and ElementFailures read that file. RunAsOrdinaryUser belongs between Open and Start, since it
 * hands over folders that exist and changes how the next runner is started.
 */
#include "RunnerRig.h"

#include "testing/fakeservice/DriveRoutes.h"
#include "testing/fakeservice/FakeRequest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/OrdinaryUser.h"
#include "testing/support/StoreFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

RunnerRig::RunnerRig() = default;
RunnerRig::~RunnerRig() = default;

bool RunnerRig::Open(Direction direction)
{
    m_direction = direction;
    // The rig may serve many rows, and the store's name from the last one must not be read in this
    // one.
    m_store.clear();
    m_api = std::make_unique<FakeApi>();
    if (!m_api->IsRunning()) {
        qWarning("The fake service did not start.");
        return false;
    }
    if (direction == Download)
        DriveRoutes::Register(&m_api->Service());
    m_home = std::make_unique<QTemporaryDir>();
    m_dest = std::make_unique<QTemporaryDir>();
    m_outside = std::make_unique<QTemporaryDir>();
    for (const QTemporaryDir *folder : {m_home.get(), m_dest.get(), m_outside.get()}) {
        if (!folder->isValid()) {
            qWarning("No temporary folder: %s", qPrintable(folder->errorString()));
            return false;
        }
    }
    return true;
}

void RunnerRig::Close()
{
    m_runner.SetStarter(nullptr);
    // The runner is stopped before the service and the folders go, since it works with both until
    // it ends.
    m_runner.Stop();
    m_api.reset();
    m_dest.reset();
    m_outside.reset();
    m_home.reset();
}

FakeService &RunnerRig::Service() const
{
    return m_api->Service();
}

QString RunnerRig::Home() const
{
    return m_home->path();
}

QString RunnerRig::Dest() const
{
    return m_dest->path();
}

QString RunnerRig::Dest(const QString &relative) const
{
    return m_dest->path() + QLatin1Char('/') + relative;
}

QString RunnerRig::Outside() const
{
    return m_outside->path();
}

QString RunnerRig::Outside(const QString &relative) const
{
    return m_outside->path() + QLatin1Char('/') + relative;
}

RunnerArgs RunnerRig::Args(const QString &dest) const
{
    // Returned by value, so a row can append options of its own without changing what the next run
    // gets.
    RunnerArgs args(*m_api, dest);
    args.CycleMs(200);
    if (m_direction == Download)
        args.Segment(RunnerSuite::kSegment);
    else
        args << QStringLiteral("--retry-pause-divisor") << QStringLiteral("20");
    return args;
}

bool RunnerRig::Start(const QStringList &args)
{
    // The runner names its download store; the upload store lies beside it.
    const QString store = m_runner.Start(args, m_home->path(), RunnerSuite::kStepWaitMs);
    // For uploads "/h/x/download.db" becomes "/h/x/upload.db". An empty name stays empty, so no
    // path is made up from a start that failed.
    m_store = m_direction == Download || store.isEmpty()
                  ? store
                  : QFileInfo(store).path() + QStringLiteral("/upload.db");
    return !store.isEmpty();
}

QString RunnerRig::WaitForLine(const std::function<bool(const QString &)> &matches, int timeoutMs)
{
    return m_runner.WaitForLine(matches, timeoutMs);
}

QString RunnerRig::WaitFor(const QString &prefix, int timeoutMs)
{
    return m_runner.WaitForLine([&](const QString &line) { return line.startsWith(prefix); },
                                timeoutMs);
}

void RunnerRig::ClearFaults()
{
    m_api->Service().ClearFaults();
    m_api->Service().ReleaseHolds();
}

int RunnerRig::CountRequests(const std::function<bool(const FakeRequest &)> &matches) const
{
    int count = 0;
    // The service's list is not cleared between starts, so a row that wants one run's requests
    // takes the difference of two counts.
    for (const FakeRequest &request : m_api->Service().Requests())
        count += matches(request) ? 1 : 0;
    return count;
}

QList<QStringList> RunnerRig::ReadStore(const QString &select, bool *opened) const
{
    return StoreFixture::ReadOnlyRows(m_store, select, opened);
}

QStringList RunnerRig::ElementFailures() const
{
    QStringList failures;
    // The error column is not filtered, so an element without an error gives a line too: error 0
    // with an empty message reads "0 ".
    for (const QStringList &element :
         ReadStore(QStringLiteral("select error, message from element where type = 1")))
        failures << element.join(QLatin1Char(' '));
    return failures;
}

const char *RunnerRig::WhyNoOrdinaryUser()
{
    if (!OrdinaryUser::Available())
        return "Only root can run the runner as an ordinary user.";
    // Open makes its folders under QDir::tempPath(), so the ordinary user has to have that same
    // folder as its own.
    if (OrdinaryUser::TempPath() != QDir::tempPath())
        return "The temporary folder is out of the ordinary user's reach.";
    return nullptr;
}

bool RunnerRig::RunAsOrdinaryUser(const QStringList &folders)
{
    // The starter is set only once every folder was given. After a failure the runner would still
    // start as before, though folders handled earlier in the list stay given.
    for (const QString &folder : QStringList{Home(), Dest()} + folders) {
        if (!OrdinaryUser::Give(folder)) {
            qWarning("Not given to the ordinary user: %s", qPrintable(folder));
            return false;
        }
    }
    m_runner.SetStarter(OrdinaryUser::Start);
    return true;
}
