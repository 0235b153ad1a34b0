#pragma once

#include "common/CBaseThread.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>

// What the stand-in block threads do, per element (its pick code or local
// path) and attempt (the element's retry count): "write" (the default) lands
// the block's bytes, "hold" waits until the element is released or the
// thread told to quit, "linger" waits until the element is released even
// when told to quit (then it ends as a stopped block),
// "fail:<error>[:<service code>]" ends the block failed, "blockonly" ends a
// single block without completing its element.
struct BlockScript
{
    struct Start
    {
        QString key;
        int blockno = 0;
        QString heldUrl; // the element's address when the thread started
    };

    static BlockScript &Get();
    void Reset();
    void Set(const QString &key, const QStringList &attempts);
    void SetContent(const QString &key, const QByteArray &content);
    void Release(const QString &key);
    // Undoes a release: the element's next blocks hold again.
    void Hold(const QString &key);
    QList<Start> Starts();
    int StartsOf(const QString &key);

    QMutex mutex;
    QMap<QString, QStringList> scripts;
    QMap<QString, QByteArray> contents;
    QSet<QString> released;
    QList<Start> starts;
};

// Takes the place of a download or upload block thread: it reads its block
// and element from the store as the real one does, fetches a download's
// address for block 0, then does what the script says.
class StandInBlock : public CBaseThread
{
    Q_OBJECT
public:
    void Quit() override { m_quit = true; }

protected:
    void run() override;

private:
    bool WaitForName(bool upload, const QString &blockId);
    void Write(bool upload, const QString &action);

    std::atomic_bool m_quit{false};
    QString m_blockId;
};
