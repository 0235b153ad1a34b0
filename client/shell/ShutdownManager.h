#pragma once

#include <QMutex>
#include <QObject>

#include <functional>

class QTimer;

// With "auto_shutdown" on, watches the transfers once a second and, after the
// ones that ran have all ended, offers the countdown and powers the machine off.
// The watch runs on the GUI thread; ArmShutdown may come from any thread.
class ShutdownManager : public QObject
{
    Q_OBJECT
public:
    // The first call (start-up, GUI thread) starts the watch when the option is on.
    static ShutdownManager *GetInstance();

    void StartWatch();
    void StopWatch();
    bool IsWatching() const;
    // A task reached an end state (8 or 16).
    void ArmShutdown();
    bool TransfersSeen();
    bool IsShutdownDue();

    // Test seams: the watch period, and where the active transfers are
    // counted (both stores unless set).
    void SetWatchIntervalForTest(int ms);
    void SetActiveCounterForTest(std::function<int()> counter);

public slots:
    void handleTimeout();

private:
    ShutdownManager();
    int ActiveTransfers() const;
    void ClearFlags();
    void OfferShutdown();
    void PowerOff();

    QTimer *m_timer;
    QMutex m_mutex;
    bool m_transfersSeen = false;
    bool m_shutdownDue = false;
    std::function<int()> m_counter;
};
