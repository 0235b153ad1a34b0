#pragma once

#include <QMutex>
#include <QObject>

// Shuts the system down once all transfers are over, when the user asked for it.
class ShutdownManager : public QObject
{
    Q_OBJECT
public:
    static ShutdownManager *GetInstance();

    // Records that a transfer reached an end state, while automatic shutdown is on.
    void ArmShutdown();
    bool IsArmed();

private:
    ShutdownManager();

    QMutex m_mutex;
    bool m_armed = false;
};
