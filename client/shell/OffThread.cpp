/*
 * Sends blocking work to the global thread pool and brings its string back through the
 * application's event queue.
 */
#include "OffThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

void OffThread::Run(QObject *context,
                    std::function<QString()> work,
                    std::function<void(const QString &result)> answer)
{
    const QPointer<QObject> alive(context);
    QCoreApplication *application = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([alive, work, answer, application] {
        const QString result = work();
        // Delivered through the application: the context may go while the work runs.
        QMetaObject::invokeMethod(
            application,
            [alive, answer, result] {
                // The context belongs to this thread, so it cannot be destroyed between this test
                // and the call.
                if (alive)
                    answer(result);
            },
            Qt::QueuedConnection);
    });
}
