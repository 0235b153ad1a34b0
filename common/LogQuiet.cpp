/*
 * Saves the thread's mute flag in each scope and restores it afterwards, so scopes nest.
 */
#include "LogQuiet.h"

namespace {
thread_local bool t_quiet = false;
} // namespace

LogQuiet::LogQuiet(bool quiet)
    : m_wasQuiet(t_quiet)
{
    t_quiet = quiet;
}

LogQuiet::~LogQuiet()
{
    t_quiet = m_wasQuiet;
}

bool LogQuiet::IsQuiet()
{
    return t_quiet;
}
