#include "shellext/CUploadToVynMenu.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>

// vyn-upload PATH...: what choosing "上传到Vyn" in a file manager runs. Exits 0
// when every path went to the client or no client is installed, 1 otherwise.
int main(int argc, char **argv)
{
    // A launcher may exit at once and close the pipe of our reports; writing
    // them must not end the program before it has started the client.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QStringList selection;
    // The client may already run elsewhere, so it gets full paths.
    for (const QString &arg : app.arguments().mid(1))
        selection.append(arg.isEmpty() ? arg : QDir::current().absoluteFilePath(arg));

    // Started with nothing, as from an application menu, it starts the client alone.
    CUploadToVynMenu menu;
    menu.Initialize(selection);
    switch (menu.InvokeCommand()) {
    case CUploadToVynMenu::Outcome::NotInstalled:
    case CUploadToVynMenu::Outcome::Started:
        return 0;
    case CUploadToVynMenu::Outcome::StartedWithout:
    case CUploadToVynMenu::Outcome::StartFailed:
        break;
    }
    return 1;
}
