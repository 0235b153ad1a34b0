/*
 * Turns the outcome of a store's load into one log line, at info level for success and error level
 * for a failure, naming the store or the file concerned.
 */
#include "StoreLoadFailure.h"

#include "common/Logger.h"

void StoreLoadFailure::Log(int direction, const QString &storePath) const
{
    Logger *log = Logger::GetInstance();
    // The log calls take plain char pointers into these arrays, so they must live until Write
    // returns.
    const QByteArray path = storePath.toUtf8();
    const QByteArray name = file.toUtf8();
    // There is no default case, so a new Kind needs its own here or it passes without a line.
    switch (kind) {
    case StoreLoadFailure::None:
        log->Write(LOG_INFO, "transfer store %d loaded: %s", direction, path.constData());
        break;
    case StoreLoadFailure::Unreadable:
        log->Write(
            LOG_ERROR, "transfer store %d not loaded (%d): %s", direction, code, path.constData());
        break;
    case StoreLoadFailure::ForeignOwner:
        log->Write(LOG_ERROR,
                   "transfer store %d not loaded (%d): %s belongs to another user",
                   direction,
                   code,
                   name.constData());
        break;
    case StoreLoadFailure::DamagedNotMoved:
        log->Write(LOG_ERROR,
                   "transfer store %d not loaded: damaged and could not be set aside: %s",
                   direction,
                   name.constData());
        break;
    case StoreLoadFailure::ReadOnly:
        log->Write(LOG_ERROR,
                   "transfer store %d not loaded (%d): it cannot be written in %s",
                   direction,
                   code,
                   name.constData());
        break;
    }
}
