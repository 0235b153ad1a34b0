#include "ProcessExit.h"

#include "common/Logger.h"

#include <cstdio>
#include <unistd.h>

void ProcessExit::Now(int code)
{
    Logger::GetInstance()->Flush();
    std::fflush(nullptr);
    ::_exit(code);
}
