#pragma once

#include "common/ThreadRegistry.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QVariant>

#include <functional>

class CBaseThread;
class QThread;

namespace player {

// The engine's worker registry: creates the playback threads by type,
// refuses a second valid one of the same type and name, stops them and
// deletes them once finished. A worker that does not stop within its
// caller's limit is detached, never terminated, and deleted when it ends.
class ThreadManager : public QObject
{
    Q_OBJECT
public:
    enum Type { Demux = 1, Decode = 2, VideoRender = 3, AudioRender = 4, MediaOpen = 5 };
    using Creator = std::function<CBaseThread *()>;

    static ThreadManager *GetInstance();

    QThread *StartThread(int type, QVariant param);
    void StopThread(int type, QVariant param);
    bool TerminateThread(int type, QVariant param, int count, int limit);
    bool TerminateThreadByType(int type, int count, int limit);
    bool IsThreadFinished(int type);
    void CleanThread();
    void DumpThread(QThread *thread);

    // Makes type create what creator gives; an empty one restores the class.
    void SetCreatorForTest(int type, Creator creator);
    int DetachedCountForTest() { return m_registry.DetachedCount(); }
    // The registered thread of the type and name; valid until the next CleanThread.
    QThread *FindForTest(int type, const QVariant &param);

private:
    ThreadManager() = default;
    CBaseThread *CreateThread(int type);
    bool AskStopping(const ThreadRegistry::Match &match, int count, int limit, bool stoppedOnly);

    ThreadRegistry m_registry;
    QMutex m_mutex; // the test creators
    QMap<int, Creator> m_testCreators;
};

} // namespace player
