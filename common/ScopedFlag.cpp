/*
 * Clears the flag on exit, whatever it held before entry.
 */
#include "ScopedFlag.h"

ScopedFlag::ScopedFlag(bool *flag)
    : m_flag(flag)
{
    if (m_flag)
        *m_flag = true;
}

ScopedFlag::~ScopedFlag()
{
    if (m_flag)
        *m_flag = false;
}
