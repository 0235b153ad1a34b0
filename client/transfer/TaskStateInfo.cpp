/*
 * Replaces state and message together and stamps the moment of change.
 */
#include "TaskStateInfo.h"

#include "common/Clock.h"

void TaskStateInfo::Set(int newState, QString newMessage)
{
    state = newState;
    message = newMessage;
    time = Clock::NowSecs();
}
