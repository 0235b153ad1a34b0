#pragma once

#include <QObject>

class SleepInhibitor;

// Keeps the machine from idle sleep while transfers run. A block belongs to
// the thread that applied it: each transfer thread applies and removes its
// own, and a thread that ends with its block applied gives it back. The
// process holds one logind lock while any thread has a block.
class CPowerSaveBlocker : public QObject
{
    Q_OBJECT
public:
    explicit CPowerSaveBlocker(QObject *parent = nullptr);

    // Repeating it on the same thread changes nothing.
    void ApplyBlock();
    // On a thread without a block it changes nothing.
    void RemoveBlock();

    // The process-wide lock all blockers share.
    static SleepInhibitor &SharedHold();
};
