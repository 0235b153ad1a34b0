#pragma once

#include <QString>
#include <QtGlobal>

class QFile;
class QFileInfo;
struct TransferElementInfo;

// An upload's source file as the engine sees it while the upload stands:
// whether it is still the file its parts were planned for and its SHA-1
// taken of, its renewal when it is not, and the files an upload never
// reads (links, the client's own data folder and stores, filtered names).
//
// A file resized since its parts were planned sends no part more: the
// hash, the block thread and the manager all ask IsResized, fail the
// element with the resize's error, and the manager renews it (Renew) before
// it runs again, planned at the file's new size.
class UploadSource
{
public:
    enum Opened { OpenedFile, Missing, Refused };
    // Opens the element's file for reading from its task's root
    // (TransferRoots), every folder on the way and the file itself reached
    // without following a link, and makes sure it is the file the walk
    // listed (device and inode, when NoteListed was told of it). The hash,
    // the resize check and every part read use that open file. Refused when
    // a link stood in the way or another file stands there now; *why then
    // names the file.
    static Opened
    Open(const QString &taskId, const TransferElementInfo &element, QFile *file, QString *why);
    // The walk's look (lstat) at a file it listed, kept for the process's
    // life: what Open opens under that path must be that file.
    static void NoteListed(const QString &path, quint64 device, quint64 inode);
    // Whether the file at path is there with another size than planned,
    // or seen (the size of the file as it was opened or read; below 0 when
    // not known) differs from planned. A file that is gone is the upload's
    // own failure to find, not a resize.
    static bool IsResized(const QString &path, qint64 planned, qint64 seen = -1);
    // The element failed for a resize (the element error and code
    // kResizedError and kResizedCode).
    static void FailResized(TransferElementInfo *element);
    static bool IsResizeFailure(const TransferElementInfo &element);
    static const int kResizedError;
    static const int kResizedCode;
    // Whether the element's source file is not the one its SHA-1 was taken
    // of: another size or modification time (0, a time not known, differs
    // from any).
    static bool IsChanged(const TransferElementInfo &element);
    // Takes the source file's present size and time into the element and,
    // when either differed, drops its SHA-1; *grown gets the size's change.
    // True when either differed. A file that is gone leaves it as it is.
    static bool Renew(TransferElementInfo *element, qint64 *grown);
    // A completion refused because the bytes are not those the SHA-1 named.
    static bool IsDigestRefused(const TransferElementInfo &element);
    // An upload given up for its file: refused for its digest, or stopped
    // because the file is no longer the size its parts were planned for.
    static bool IsChangeRefused(const TransferElementInfo &element);
    // A local file's modification time in seconds; 0, unknown, for no file.
    static qint64 Time(const QString &path);

    // Whether both paths name one file or folder (device and inode), however
    // they are spelt; false when either is missing.
    static bool IsSameFile(const QString &path, const QString &other);
    // Whether the path names a transfer store of this client or one of its
    // journal files. An upload never reads them: closing any descriptor of a
    // file drops every lock this process holds on it, SQLite's among them.
    static bool IsOwnStoreFile(const QString &path);
    // What the walk of a folder leaves out of its entries: links, which it
    // never follows, the client's own data folder (ownData), and files the
    // upload filter names.
    static bool IsLeftOut(const QFileInfo &entry, const QString &ownData);
    // Whether the upload walk of that folder root leaves the element out by
    // its filters (a link on its way below the root, the client's own data
    // folder, the upload filter), were the element there now.
    static bool IsLeftOutOfWalk(const TransferElementInfo &root,
                                const TransferElementInfo &element);
};
