#include "RemovalLook.h"

#include "DownloadedItems.h"
#include "client/core/DataCenter.h"
#include "common/Logger.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

namespace {
QMutex s_mutex;
QSet<QString> s_pending;

void Look(RemovalToLook one)
{
    DataCenter *data = DataCenter::GetInstance();
    // Without the download's own record nothing can be told apart: the
    // removal looks when it ends.
    if (!data->ReadForRemovalLook(&one)) {
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "removal's look not made, written items not read: %s",
                                     qPrintable(one.task.taskid));
    } else {
        const QList<LocalItem> items = DownloadedItems::Proven(one.task, one.blocks, one.written);
        // Kept for the session even so: only the next start looks again.
        if (!data->StoreRemovalLook(one.task.taskid, items)) {
            Logger::GetInstance()->Write(
                LOG_ERROR, "removal's look not stored: %s", qPrintable(one.task.taskid));
        }
    }
    QMutexLocker lock(&s_mutex);
    s_pending.remove(one.task.taskid);
}
} // namespace

void RemovalLook::Start(const QList<RemovalToLook> &tasks)
{
    if (tasks.isEmpty())
        return;
    {
        QMutexLocker lock(&s_mutex);
        for (const RemovalToLook &one : tasks)
            s_pending.insert(one.task.taskid);
    }
    // Not waited for at the exit: a look cut short is done again at the next start.
    QThread *worker = QThread::create([tasks] {
        for (const RemovalToLook &one : tasks)
            Look(one);
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

bool RemovalLook::Pending(const QString &taskId)
{
    QMutexLocker lock(&s_mutex);
    return s_pending.contains(taskId);
}
