#include "EngineLog.h"

#include "common/Logger.h"

#include <QByteArray>

#include <cstdarg>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace player {

namespace {
constexpr int kLineSize = 1024;

// FFmpeg writes a line in pieces (a stream's description comes in several
// calls); each thread keeps its unfinished line until the newline.
thread_local QByteArray t_pending;
thread_local int t_printPrefix = 1;

void Forward(void *context, int level, const char *format, va_list args)
{
    if (level > AV_LOG_INFO || Logger::Threshold() == 0 || Logger::Threshold() > LOG_DEBUG)
        return;
    char piece[kLineSize];
    va_list copy;
    va_copy(copy, args);
    av_log_format_line2(context, level, format, copy, piece, sizeof piece, &t_printPrefix);
    va_end(copy);
    t_pending += piece;
    int end = 0;
    while ((end = t_pending.indexOf('\n')) >= 0) {
        const QByteArray line = t_pending.left(end);
        t_pending.remove(0, end + 1);
        if (!line.trimmed().isEmpty())
            Logger::GetInstance()->Write(LOG_DEBUG, "%s", line.constData());
    }
}
} // namespace

void EngineLog::Install()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(Forward); });
}

} // namespace player
