/*
 * Logs a pair of lines around a scope's lifetime. The name is stored only if the level passes at
 * construction, and the destructor reads the threshold anew.
 */
#include "Infor.h"

#include "Logger.h"

#include <cstdarg>
#include <cstdio>

namespace {
bool Passes(int level)
{
    // A threshold of 0 turns tracing off; at 2, levels 2 and up pass.
    const int threshold = Logger::Threshold();
    return threshold != 0 && level >= threshold;
}
} // namespace

Infor::Infor(int level, const std::string &prefix)
    : m_level(level)
{
    if (Passes(level))
        Enter(prefix);
}

Infor::Infor(int level, const std::string &prefix, const char *format, ...)
    : m_level(level)
{
    if (!Passes(level))
        return;
    char text[2048] = {};
    va_list args;
    va_start(args, format);
    // Formatted text is cut at 2047 bytes; the prefix does not count.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Enter(prefix + text);
}

void Infor::Enter(const std::string &name)
{
    m_name = name;
    Logger::GetInstance()->Write(m_level, "%s----[Enter]", m_name.c_str());
}

Infor::~Infor()
{
    if (Passes(m_level))
        Logger::GetInstance()->Write(m_level, "%s----[Leave]", m_name.c_str());
}
