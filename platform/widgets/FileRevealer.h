#pragma once

#include <QString>

// Shows a file or folder selected in the desktop's file manager.
class FileRevealer
{
public:
    // Asks the file manager over D-Bus; when none answers, opens the folder
    // that holds the path instead. False when neither could be asked: no file
    // manager answered and the desktop has no program to open the folder with.
    static bool Reveal(const QString &path);

private:
    static bool ShowItems(const QString &absolutePath);
};
