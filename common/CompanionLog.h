#pragma once

#include "CompanionPrograms.h"

#include <functional>

// Each companion's logging. The video player writes
// "<documents>/Vynlog/MMdd_hhmmss_<pid>_Vynplayer.log" while bit 3 of the main
// client's settings flags is set; the message client writes into
// "<documents>/Vynlog/support/" at its data hub's level; the music player, the
// photo viewer and the document viewer write nothing, their scope tracers
// included.
namespace CompanionLog {
// Configures the logger for the program and initialises it; until a record or
// a settings document says otherwise, nothing is written. supportLevel gives
// the message client's level.
void Start(CompanionProgram program, std::function<int()> supportLevel = {});
// The player's switch from its records; a new level starts a new file or stops
// logging, the same level changes nothing.
void SetPlayerLogSwitch(bool on);
} // namespace CompanionLog
