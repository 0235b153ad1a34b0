/*
 * Does by hand what must happen before _exit, which runs no exit handlers and flushes no stdio
 * buffers.
 */
#include "ProcessExit.h"

#include "common/Logger.h"
#include "common/OwnRuntimeFiles.h"

#include <cstdio>
#include <unistd.h>

void ProcessExit::Now(int code)
{
    Logger::GetInstance()->Flush();
    std::fflush(nullptr);
    OwnRuntimeFiles::RemoveAll();
    ::_exit(code);
}
