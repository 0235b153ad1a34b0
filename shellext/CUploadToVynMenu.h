#pragma once

#include "platform/Registry.h"

#include <QStringList>

// The file manager's "上传到Vyn" item: takes the selection and starts the main
// client with it in one "--upload_task=" argument. It finds the client through
// the value "Path" that the installation sets.
class CUploadToVynMenu
{
public:
    enum class Outcome {
        NotInstalled,   // no usable "Path": nothing started
        Started,        // every selected path handed over
        StartedWithout, // started, but some paths were left out and reported
        StartFailed,
    };

    static QString MenuText();
    // The client's program from "Path" under HKEY_CURRENT_USER\Software\Vyn\Vyn;
    // empty when the key or the value is missing, not text, or too long.
    static QString MainProgram(const QString &registryRoot = Registry::DefaultRoot());

    // selection in the file manager's order; kept with its last item first.
    // False when it holds no path.
    bool Initialize(const QStringList &selection);
    QStringList SelectedPaths() const { return m_paths; }

    Outcome InvokeCommand(const QString &registryRoot = Registry::DefaultRoot()) const;

private:
    QStringList m_paths;
};
