#pragma once

#include <QMetaType>
#include <QString>

// A log folder that a program cannot write, in the ways users meet it: a file
// named like the folder, a folder left read-only by another user (one run as
// root), a folder whose parent is such a folder.
namespace LogFolderFault {
enum class Fault {
    PlainFile,
    ReadOnly,
    CannotBeMade,
};

// The column "fault" with one row per fault, for a test's data table.
void AddRows();
// Whether the fault needs its subject run as the ordinary user: root writes anywhere.
bool NeedsOrdinaryUser(Fault fault);
// Plants the fault at the folder's path, with root's folders readable by all.
// Give the home to the ordinary user before, or the folders become hers.
bool Plant(const QString &folder, Fault fault);
} // namespace LogFolderFault

Q_DECLARE_METATYPE(LogFolderFault::Fault)
