/*
 * Holds the one process-wide PlayerWindow pointer, null until installed and not owned.
 */
#include "PlayerWindow.h"

namespace player {

namespace {
PlayerWindow *s_window = nullptr;
}

PlayerWindow *PlayerWindow::Instance()
{
    return s_window;
}

void PlayerWindow::SetInstance(PlayerWindow *window)
{
    s_window = window;
}

} // namespace player
