#include "LayerRules.h"

// The tree's dependency graph, bottom to top. A row names the folders that
// its folder's files include directly, leaving out those already reached
// through another folder of the row; code in a folder may include its own
// folder and every folder its row reaches, directly or through the rows it
// names; nothing else of the tree. Each edge must be used by an include of
// the folder. tests/, testing/, bench/ and fuzz/ are test code and may
// include anything, but no product folder includes them. A new folder gets
// its row here before its first file is checked. Where a folder needs one
// above it, it declares a small interface that the upper folder implements
// and installs (player/controls/PlayerWindow.h), or the owner connects a
// signal; a hook installed at start-up (client/shell/StartupSequence) only
// where that is simpler. Never a method called by its name: anywhere in the
// product code the check fails on an invokeMethod with a string for the method.
const QList<LayerRule> &LayerRules()
{
    static const QList<LayerRule> rules = {
        // The ground floor: the Linux stand-ins for the Windows facilities stand on the
        // system alone (LayerCheck refuses a platform row that names a folder of ours).
        {"platform", {}},
        // The stand-ins that need widgets.
        {"platform/widgets", {}},
        // The body codec library, loaded by name; the binding reads its header.
        {"platform/ecVyn", {}},
        // Fatal-signal reports, installed before anything else exists.
        {"platform/crashreport", {}},
        // The request-signing library stands alone.
        {"signing", {}},
        // Shared by every program, without widgets. Companions and common never reach client/.
        {"common", {"platform/ecVyn", "platform/crashreport"}},
        // The widgets every program shares; what has no window never includes them.
        {"common/widgets", {"common"}},
        {"resources", {}},
        {"awaymode", {"platform"}},
        // The player's state holder loads its pictures with the shared loader.
        {"player", {"platform", "common/widgets"}},
        // The playback engine, run by the video and the music player.
        {"player/engine", {"player"}},
        // The player's controls; the window and the engine sit behind interfaces.
        {"player/controls", {"player", "common/widgets"}},
        // The video player's window and its program, over the engine and the controls.
        {"player/window", {"player/engine", "player/controls", "platform/widgets", "resources"}},
        {"music", {"player/engine", "player/controls", "platform/widgets", "resources"}},
        {"photo", {"player", "common/widgets", "platform/widgets", "resources"}},
        // The message client has no window.
        {"msgclient", {"common"}},
        {"docviewer", {"common/widgets", "resources"}},
        {"shellext", {"platform", "common"}},
        // The main client. Records are plain data; core holds the state holder
        // and the models it owns; the API and the widget toolkit stand side by
        // side, neither sees the other; the transfer engine stands on the API
        // alone; the features stack above them; the shell is the composition
        // root on top.
        {"client/records", {"common"}},
        {"client/core", {"client/records", "platform"}},
        {"client/api", {"client/core"}},
        {"client/transfer", {"client/api"}},
        {"client/widgets", {"client/core", "common/widgets", "platform/widgets"}},
        {"client/login", {"client/api", "client/widgets", "platform/widgets"}},
        // The transfer views hand user operations to the engine.
        {"client/transferui", {"client/transfer", "client/login"}},
        // The browser's folder view starts transfers and opens the transfer views.
        {"client/browser", {"client/transferui"}},
        {"client/share", {"client/browser"}},
        {"client/shell", {"client/share", "resources"}},
    };
    return rules;
}

// The files page builds menus and shows results; its requests, file
// operations and uploads go through FilesPageOperations, which its table
// suite tests without a window.
const QList<CallRule> &CallRules()
{
    static const QList<CallRule> rules = {
        {"client/browser/FileSystemUI", {"Requester", "FileOperator", "TaskDirector"}},
    };
    return rules;
}
