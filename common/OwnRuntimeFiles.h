#pragma once

class QLocalServer;
class QString;

// The files a program keeps in the runtime folder for its whole run: its lock
// file and its local server's socket. An immediate exit skips the destructors
// that would remove them, so it removes them here and touches nothing else.
class OwnRuntimeFiles
{
public:
    // A lock file this process holds; only removed while it still names this process.
    static void AddLock(const QString &path);
    // A server this process listens on; only its socket while it still listens.
    static void AddServer(QLocalServer *server);
    static void RemoveAll();
};
