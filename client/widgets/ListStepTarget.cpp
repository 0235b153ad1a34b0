/*
 * Folds the four step keys into two selection moves; false means nothing moved and the key is
 * still the page's to run.
 */
#include "ListStepTarget.h"

bool ListStepTarget::RunStepKey(Key key, bool extend)
{
    switch (key) {
    case Key::StepUp:
    case Key::StepLeft:
        SelectPrevious(extend);
        return true;
    case Key::StepDown:
    case Key::StepRight:
        SelectNext(extend);
        return true;
    default:
        return false;
    }
}
