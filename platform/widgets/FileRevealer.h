#pragma once

#include <QString>

// Shows a file or folder selected in the desktop's file manager.
class FileRevealer
{
public:
    // Asks the file manager over D-Bus; when none answers, opens the folder
    // that holds the path instead. Nothing is reported.
    static void Reveal(const QString &path);

private:
    static bool ShowItems(const QString &absolutePath);
};
