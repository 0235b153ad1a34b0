/*
 * Takes and gives back two process-wide holds, one against sleep and one for the display. Each
 * blocker's own flag pairs its single Acquire on both holds with a single Release, however often
 * ApplyBlock or RemoveBlock is called.
 */
#include "CPowerSaveBlocker.h"

#include "common/Logger.h"
#include "platform/ScreenSaverInhibitor.h"
#include "platform/SleepInhibitor.h"

namespace player {

namespace {
const QString kWho = QStringLiteral("VynPlayer");
const QString kWhy = QStringLiteral("Playing a video");

SleepInhibitor &SleepHold()
{
    static SleepInhibitor hold(QStringLiteral("sleep:idle"), kWho, kWhy);
    return hold;
}

ScreenSaverInhibitor &DisplayHold()
{
    static ScreenSaverInhibitor hold(kWho, kWhy);
    return hold;
}
} // namespace

CPowerSaveBlocker::CPowerSaveBlocker() = default;

CPowerSaveBlocker::~CPowerSaveBlocker()
{
    RemoveBlock();
}

void CPowerSaveBlocker::ApplyBlock()
{
    if (m_applied)
        return;
    // Set before the outcome is known: a failed hold is not tried again on the next pass, and
    // RemoveBlock still releases both.
    m_applied = true;
    // Both are tried even if the first fails, so one can work without the other.
    const bool sleep = SleepHold().Acquire();
    const bool display = DisplayHold().Acquire();
    if (!sleep || !display)
        Logger::GetInstance()->Write(
            LOG_DEBUG, "ApplyBlock failed: sleep %d display %d", int(sleep), int(display));
}

void CPowerSaveBlocker::RemoveBlock()
{
    if (!m_applied)
        return;
    m_applied = false;
    SleepHold().Release();
    DisplayHold().Release();
}

} // namespace player
