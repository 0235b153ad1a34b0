#include "ShareDialogs.h"

#include "client/api/Requester.h"

namespace {
ShareDialogs *s_dialogs = nullptr;

// -1 unknown, else 0 or 1. The share command runs on the GUI thread only.
int &Needed()
{
    static int needed = -1;
    return needed;
}
} // namespace

ShareDialogs *ShareDialogs::Instance()
{
    return s_dialogs;
}

void ShareDialogs::SetInstance(ShareDialogs *dialogs)
{
    s_dialogs = dialogs;
}

bool ShareDialogs::AgreementNeeded()
{
    if (Needed() < 0)
        Needed() = Requester::GetInstance()->isAllowShareProtocol() ? 1 : 0;
    return Needed() == 1;
}

void ShareDialogs::SetAgreementNeeded(bool needed)
{
    Needed() = needed ? 1 : 0;
}

void ShareDialogs::ForgetAgreementForTest()
{
    Needed() = -1;
}
