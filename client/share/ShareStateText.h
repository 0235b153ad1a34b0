#pragma once

#include <QString>

// How a share's state code reads. The owner's words (the share lists and the
// received records): a violation overrides the state.
QString ShareStateText(bool violation, int state);
QString ShareStateColor(bool violation, int state);

// How the received-share dialog shows a state: its text and its display
// class, 0 normal, 1 under review, 2 failed, 3 unavailable.
QString ReceivedShareStateText(int state, int *displayClass);
