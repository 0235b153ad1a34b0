#pragma once

#include <string>

// Scope tracer: writes "<name>----[Enter]" when built and "<name>----[Leave]"
// when the scope ends, each only while the level passes the log threshold.
class Infor
{
public:
    Infor(int level, const std::string &prefix);
    Infor(int level, const std::string &prefix, const char *format, ...)
        __attribute__((format(printf, 4, 5)));
    virtual ~Infor();
    Infor(const Infor &) = delete;
    Infor &operator=(const Infor &) = delete;

private:
    void Enter(const std::string &name);

    std::string m_name;
    int m_level;
};
