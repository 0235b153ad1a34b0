#pragma once

#include "KeyTarget.h"

// A list page whose list has one direction: the step keys are mapped onto it
// here, once for every such page. Up and left go to the previous row, down
// and right to the next, and Shift extends the selection. The page runs its
// other keys itself.
class ListStepTarget : public KeyTarget
{
public:
    virtual void SelectPrevious(bool extend) = 0;
    virtual void SelectNext(bool extend) = 0;

protected:
    // Whether key is a step key; then the selection has moved.
    bool RunStepKey(Key key, bool extend);
};
