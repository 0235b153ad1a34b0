#pragma once

#include <QString>

// A file or folder of the local disk as it stood when looked at: what tells
// later whether the same item is still there, unchanged. A symbolic link is
// looked at as itself, never as what it names.
struct LocalItem
{
    enum Type {
        Folder = 0,
        File = 1,
        // A file a download found already there and took as its own bytes:
        // recorded so that it is never taken for one the download wrote.
        Adopted = 2,
    };

    QString path;
    int type = File;
    qint64 size = 0;
    qint64 time = 0; // last modification, ns since 1970
    quint64 inode = 0;
    qint64 birth = 0; // creation, ns; 0 where the file system keeps none

    // What is at path now (a folder, or else a file); false when nothing is
    // or it cannot be looked at.
    static bool Look(const QString &path, LocalItem *out);
    // Whether what is at its path now is this very item unchanged: a file of
    // the same size, time and inode; a folder (whose time moves with what it
    // holds) of the same inode. Creation times count where both are known.
    bool IsStill() const;
};
