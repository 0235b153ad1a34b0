#include "LayerRules.h"

// The layers of the tree, bottom to top; each row names the layers directly
// beneath it, and only rows above it. Code in a folder may include its own
// folder and every layer it stands on, directly or through the layers
// beneath it; nothing else of the tree. tests/, testing/ and bench/ are test
// code and may include anything, but no product folder includes them. A new
// folder gets its row here before its first file is checked; where it needs a
// layer above it, a hook installed at start-up (client/shell/StartupSequence)
// or a small interface breaks the loop.
const QList<LayerRule> &LayerRules()
{
    static const QList<LayerRule> rules = {
        // The request-signing library stands alone.
        {"signing", {}},
        // The body codec library, loaded by name; the binding reads its header.
        {"platform/ecVyn", {}},
        // Fatal-signal reports, installed before anything else exists.
        {"platform/crashreport", {}},
        // Shared by every program. Companions and common never reach client/.
        {"common", {"platform/ecVyn", "platform/crashreport"}},
        // The widgets every program shares; what has no window never includes them.
        {"common/widgets", {"common"}},
        // The Linux stand-ins for the Windows facilities.
        {"platform", {"common"}},
        // The stand-ins that need widgets.
        {"platform/widgets", {}},
        {"resources", {}},
        {"awaymode", {"platform"}},
        {"player", {"platform", "resources"}},
        // The playback engine, run by the video and the music player.
        {"player/engine", {"player"}},
        // The player's controls; the window and the engine sit behind interfaces.
        {"player/controls", {"player", "common/widgets"}},
        // The video player's window and its program, over the engine and the controls.
        {"player/window", {"player/engine", "player/controls", "platform/widgets"}},
        {"music", {"player/engine", "player/controls", "platform/widgets"}},
        {"photo", {"player", "common/widgets", "platform/widgets"}},
        {"msgclient", {"platform", "resources"}},
        {"docviewer", {"msgclient", "common/widgets"}},
        {"shellext", {"platform"}},
        // The main client. Records are plain data; core holds the state holder
        // and the models it owns; the API and the widget toolkit stand side by
        // side, neither sees the other; features stack above them; the shell is
        // the composition root on top.
        {"client/records", {"common"}},
        {"client/core", {"client/records", "platform"}},
        {"client/api", {"client/core"}},
        {"client/widgets", {"client/core", "common/widgets"}},
        {"client/login", {"client/api", "client/widgets", "platform/widgets"}},
        {"client/transfer", {"client/api"}},
        {"client/transferui", {"client/transfer", "client/login"}},
        // The browser's folder view starts transfers and opens the transfer views.
        {"client/browser", {"client/transferui", "platform/widgets"}},
        {"client/share", {"client/browser"}},
        {"client/shell", {"client/share", "resources"}},
    };
    return rules;
}
