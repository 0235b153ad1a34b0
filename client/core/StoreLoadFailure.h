#pragma once

#include <QString>

// Why a transfer store did not load, for what the user is told and for the
// log, which tells each new state once.
struct StoreLoadFailure
{
    enum Kind {
        None,
        // Held by another program, an I/O error, or no cause found.
        Unreadable,
        // The store or one of its journal files (file) belongs to another user.
        ForeignOwner,
        // Damaged, and its folder did not let it be moved aside (file).
        DamagedNotMoved,
        // Read, or not, but it cannot be written: its folder (file) is
        // read-only, or on a read-only mount.
        ReadOnly,
    };

    Kind kind = None;
    QString file;
    // SQLite's result code of the failed read.
    int code = 0;

    bool operator==(const StoreLoadFailure &other) const
    {
        return kind == other.kind && file == other.file && code == other.code;
    }
    bool operator!=(const StoreLoadFailure &other) const { return !(*this == other); }

    // Tells this outcome of the load of the direction's store in the log.
    void Log(int direction, const QString &storePath) const;
};
