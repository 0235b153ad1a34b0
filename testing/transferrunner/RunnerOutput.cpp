/*
 * Sends a report line out whole and at once, even into a pipe.
 */
#include "RunnerOutput.h"

void RunnerOutput::Say(std::FILE *stream, const QByteArray &line)
{
    const QByteArray whole = line + '\n';
    std::fwrite(whole.constData(), 1, size_t(whole.size()), stream);
    std::fflush(stream);
}
