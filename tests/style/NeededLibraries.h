#pragma once

#include <QString>
#include <QStringList>

// The shared libraries a program's ELF file names as needed, read with
// `readelf -d`, and which of them are Qt's Gui or Widgets.
class NeededLibraries
{
public:
    // The NEEDED entries in file order; empty with *error set when readelf
    // fails or the file has none.
    static QStringList Read(const QString &elf, QString *error);
    // The entries that are Qt Gui or Qt Widgets.
    static QStringList GuiLibraries(const QStringList &needed);
};
