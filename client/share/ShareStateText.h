#pragma once

#include <QString>

// How a share's state code reads. The owner's words (the share lists and the
// received records): a violation overrides the state.
QString ShareStateText(bool violation, int state);
QString ShareStateColor(bool violation, int state);
// Shares in these states can be renewed or switched to automatic renewal.
bool IsRenewableState(int state);
// The review refused the share (or its snapshot): its link is dead.
bool IsFailedShareState(int state);

// How the received-share dialog shows a state: its text and its display
// class, 0 normal, 1 under review, 2 failed, 3 unavailable.
QString ReceivedShareStateText(int state, int *displayClass);
