/*
 * Flushes the log and stdio, then removes this process's runtime files, because _exit does
 * neither.
 */
#include "ProcessExit.h"

#include "Logger.h"
#include "OwnRuntimeFiles.h"

#include <cstdio>
#include <unistd.h>

void ProcessExit::Now(int code)
{
    Logger::GetInstance()->Flush();
    std::fflush(nullptr);
    OwnRuntimeFiles::RemoveAll();
    ::_exit(code);
}
