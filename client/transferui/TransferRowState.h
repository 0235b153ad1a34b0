#pragma once

#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferElementInfo.h"

#include <QList>
#include <QString>

struct TransferFileInfo;

// What a task's display phase is, decided before a row is painted.
enum TransferDisplayPhase {
    PHASE_OTHER = 0,
    PHASE_SCANNING = 1,
    PHASE_CREATING_FOLDERS = 2,
    PHASE_RESUME_CHECK = 3,
    PHASE_INITIALISING = 4,
    PHASE_TRANSFERRING = 5,
    PHASE_VERIFYING = 6,
    PHASE_FINISHED = 7,
    PHASE_STOPPED = 8,
    PHASE_WAITING = 9,
};

// Everything a transfer list row shows for one task record, computed apart
// from the widgets so that the texts can be checked on plain records. The
// action button's look follows the user's last click as well (ActionMode
// with what was asked), so it is not part of the record's state.
struct TransferRowState
{
    int phase = PHASE_OTHER;
    QString sizeText;
    bool barShown = false;
    int barValue = 0;
    QString speedText;
    QString remainText;
    // Second status line.
    QString status;
    QString detail;
    bool problem = false;
    bool linkShown = false;
    QString linkText;
    // First status line: folder tasks only.
    QString countText;
    QString currentText;
    QString currentTip;

    // blocks: those of the task's single pending element, when it has exactly
    // one; limit: the direction's speed limit in bytes per second, 0 for none.
    static TransferRowState Compute(const TransferFileInfo &task,
                                    const QList<TransferBlockInfo> &blocks,
                                    int direction,
                                    qint64 limit);
    static int Phase(const TransferFileInfo &task, qint64 pendingLoaded, int direction);
    // The element the painter reads for that phase; blank when none applies.
    static TransferElementInfo ShownElement(const TransferFileInfo &task, int phase);
    static float CappedSpeed(float speed, qint64 limit);
    static QString SpeedText(float speed);
    static QString RemainText(qint64 left, float speed);
    // The action button's look by the task's status: 0 pause, 1 start, 2 view.
    static int ActionMode(int status);
    // The look while the user's last stop or start (asked, 0 none) waits for
    // the queue: the click's result shows at once, so that the next click
    // acts on what the user saw.
    static int ActionMode(int status, int asked);
    // What a click on the button in that mode pushes, 0 nothing: a start
    // right after a stop that is not applied yet is pushed behind it, and the
    // reverse too.
    static int ClickOperate(int mode, int status, int asked);
};
