#pragma once

#include <QString>

// Why a download's merge, or the check after it, did not end with the
// element's file: its kind, the file it concerns, and the system's error
// number (errno) when one was given. The facade logs it once; the manager
// takes the element's error from it.
struct MergeFailure
{
    enum Kind {
        None,
        // A quit cut it short; the files stay for the next run.
        Stopped,
        // Neither the block files nor a merged file are there.
        Missing,
        // A block file (file) could not be opened or read.
        BlockUnreadable,
        // A block file (file) is not of its block's size.
        BlockChanged,
        // A write to the merged file (file) ran out of space or over the
        // size this process may write.
        NoSpace,
        // Any other write to the merged file (file) failed.
        WriteFailed,
        // No free name was left beside someone else's file.
        NoFreeName,
        // The merged file could not take its name (file).
        RenameRefused,
        // The file found under the name (file) is not the cloud file.
        NotTheFile,
        // The file found under the name (file) could not be recorded.
        NotRecorded,
        // Object storage did not complete the upload (file).
        NotCompleted,
        // The check's own: the file (file) is not of the cloud file's size.
        WrongSize,
        // The check's own: the file's SHA-1 is not the cloud file's.
        WrongDigest,
        // The check's own: the file's hash did not finish (stopped or cut short).
        Unhashed,
        // The way from the task's root to the element's folder (file) is no
        // longer plain folders.
        FolderRefused,
        // A link stands at a block file's or the merged file's name (file).
        LinkRefused,
    };

    Kind kind = None;
    QString file;
    int code = 0;

    static MergeFailure Of(Kind kind, const QString &file = QString(), int code = 0);
    // The kind a failed write of that errno is.
    static Kind WriteKind(int code);

    bool Failed() const { return kind != None; }
    // Whether the merge ended and its check failed.
    bool IsCheck() const;
    // The element's error: none, TransferLifecycle::kCutShort when quit cut
    // the merge or check short, the integrity error for the check's kinds,
    // the folder or open error for a way or a name refused, else mergeError.
    int ElementError(bool quit, int mergeError) const;
    // What the element's row tells of a failed merge: a full disk as such,
    // else what went wrong with which file and the system's text; empty for
    // a stop, the check's kinds and an upload's completion.
    QString Message() const;
    // "<kind> <file>: <the system's text>", the line the facade logs.
    QString Describe() const;
    void Log(const char *stage) const;
};
