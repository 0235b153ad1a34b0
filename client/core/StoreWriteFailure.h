#pragma once

#include <QString>

// Why the writes of a loaded transfer store do not reach its file, for what
// the user is told and new transfers are refused with; kind None while they
// go in. A full disk is told apart, as space the user can free.
struct StoreWriteFailure
{
    enum Kind {
        None,
        // Its folder (file) cannot be written: read-only, or on a file
        // system that turned read-only.
        FolderReadOnly,
        // The store (file) itself is read-only.
        ReadOnly,
        // The system failed a read or write of the store (file).
        IoError,
        // The store (file) could not be opened.
        CannotOpen,
        // The store (file) was found damaged; the next load sets it aside.
        Damaged,
    };

    Kind kind = None;
    QString file;
    // SQLite's result code of the refused write.
    int code = 0;

    // What a write refused with that SQLite code says of the store at
    // storePath, whose folder may or may not be written.
    static StoreWriteFailure Of(int sqliteCode, const QString &storePath, bool folderWritable);
};
