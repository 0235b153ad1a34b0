#pragma once

#include "testing/transferrunner/RunnerArgs.h"
#include "testing/transferrunner/RunnerProcess.h"
#include "testing/transferrunner/RunnerSuite.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class FakeApi;
class FakeService;
class QTemporaryDir;
struct FakeRequest;

// What a suite that drives the headless transfer runner holds for each row:
// the fake service signed in, the runner's home, the folder it downloads
// to and a folder outside it, the runner as a child process and the store
// it named; and the steps a row takes with them. Opened in the suite's
// init, closed in its cleanup.
class RunnerRig
{
public:
    // Which of the runner's stores the suite reads back; downloads also
    // get the drive's download routes on the service.
    enum Direction { Download, Upload };

    RunnerRig();
    ~RunnerRig();
    RunnerRig(const RunnerRig &) = delete;
    RunnerRig &operator=(const RunnerRig &) = delete;

    // A fresh service and fresh folders; false, said why, when one is missing.
    bool Open(Direction direction);
    // Ends a runner a failed row left behind and forgets the user it ran
    // as; then the service goes, and the folders with what they hold.
    void Close();

    FakeApi &Api() const { return *m_api; }
    FakeService &Service() const;
    RunnerProcess &Runner() { return m_runner; }
    QString Home() const;
    QString Dest() const;
    QString Dest(const QString &relative) const;
    // Where links the row puts in the destination may point.
    QString Outside() const;
    QString Outside(const QString &relative) const;
    // The store of the suite's direction, as the runner's last start named
    // it; empty before the first start.
    const QString &Store() const { return m_store; }

    // What every run gets: the service, the user, where downloads go and the
    // engine's short cycle; downloads cut into RunnerSuite::kSegment, and
    // uploads retrying without the long pauses a row's proof never hangs on.
    RunnerArgs Args(const QString &dest) const;
    // Starts the runner in the home; false when it named no store in time.
    bool Start(const QStringList &args);
    // The first of the runner's lines from now on that matches, or that
    // begins with prefix; empty when none came in time or the runner ended.
    QString WaitForLine(const std::function<bool(const QString &)> &matches,
                        int timeoutMs = RunnerSuite::kStepWaitMs);
    QString WaitFor(const QString &prefix, int timeoutMs = RunnerSuite::kStepWaitMs);
    // Before the next start: the service's faults gone, its held replies let go.
    void ClearFaults();

    // The requests the service was sent over every run so far that match.
    int CountRequests(const std::function<bool(const FakeRequest &)> &matches) const;
    // The store's rows read-only, as a viewer of its file would read them;
    // opened says whether the store opened.
    QList<QStringList> ReadStore(const QString &select, bool *opened = nullptr) const;
    // Read-only: "<error> <message>" of each file element in the store.
    QStringList ElementFailures() const;

    // Why the runner cannot run as the ordinary user here; null when it can.
    static const char *WhyNoOrdinaryUser();
    // From now on the runner starts as the ordinary user, who owns the home,
    // the destination and those folders; false when one could not be given.
    bool RunAsOrdinaryUser(const QStringList &folders = {});

private:
    Direction m_direction = Download;
    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_dest;
    std::unique_ptr<QTemporaryDir> m_outside;
    RunnerProcess m_runner;
    QString m_store;
};
