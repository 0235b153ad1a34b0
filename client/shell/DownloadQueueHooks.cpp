/*
 * Keeps one process-wide set of hooks, empty until they are installed.
 */
#include "DownloadQueueHooks.h"

DownloadQueueHooks &DownloadQueueHooks::Installed()
{
    static DownloadQueueHooks hooks;
    return hooks;
}
