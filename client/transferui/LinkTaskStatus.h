#pragma once

#include <QString>

class CNode;

// How an offline-task row shows its task's state: the thin bar, the status
// text on the left, the error text in the error colour, the appeal link, and
// which row buttons work.
struct LinkTaskStatus
{
    enum Bar { Hidden, Shown, Unchanged };

    // Service error codes of a failed task.
    static const int kErrBlocked = 10016;
    static const int kErrPartlyBlocked = 10017;
    static const int kErrTooLarge = 10013;

    Bar bar = Unchanged;
    int barValue = 0;
    QString statusText;
    QString errorText;
    bool error = false;
    bool appealLink = false;
    bool canOpen = false;
    bool canCopy = false;

    static LinkTaskStatus
    Of(int status, int percentDone, int err, bool canAppeal, const QString &url);
    static LinkTaskStatus Of(const CNode &node);
};
