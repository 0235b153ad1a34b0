#include "StoreWriteFailure.h"

#include <QFileInfo>

#include <sqlite3.h>

StoreWriteFailure
StoreWriteFailure::Of(int sqliteCode, const QString &storePath, bool folderWritable)
{
    StoreWriteFailure failure;
    failure.code = sqliteCode;
    failure.file = storePath;
    const int primary = sqliteCode & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        failure.kind = Damaged;
        return failure;
    }
    // Whatever SQLite calls it, a folder that cannot be written is what the
    // user can put right.
    if (!folderWritable) {
        failure.kind = FolderReadOnly;
        failure.file = QFileInfo(storePath).path();
        return failure;
    }
    if (primary == SQLITE_READONLY)
        failure.kind = ReadOnly;
    else if (primary == SQLITE_CANTOPEN)
        failure.kind = CannotOpen;
    else
        failure.kind = IoError;
    return failure;
}
