#pragma once

#include "common/CBaseThread.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>

namespace docviewer {

class CRequestHttps;

// Asks the service for a document's preview address until it comes, while
// the service reports that it is still producing it, or until three other
// refusals in a row. The window polls GetResult.
class CPreviewThread : public CBaseThread
{
    Q_OBJECT
public:
    // The service's message while it produces a preview.
    static const QString kGenerating;

    CPreviewThread();
    ~CPreviewThread() override;

    // Begins asking for one document; the exchange for the previous one is
    // ended and its answer dropped.
    void Start(const QString &fileId, const QString &pickCode);
    // True when there is something to show: done, or the generating message.
    // Address and message stay empty unless the pick code is the one asked for.
    bool GetResult(const QString &pickCode, QString *address, QString *message, bool *generating);
    void Quit() override;

    // 500 ms between requests while generating; tests shorten it.
    static void SetGeneratingPauseForTest(int ms);

protected:
    void run() override;

private:
    struct Job
    {
        QString fileId;
        QString pickCode;
        quint64 serial = 0;
    };

    bool TakeJob(Job *job, quint64 *lastSerial, int *failures);
    bool RegisterExchange(const Job &job, CRequestHttps *http);
    // Keeps one answer unless a newer Start replaced its document; the pause
    // before the next request.
    int Store(
        const Job &job, int result, const QString &address, const QString &message, int *failures);
    // Ends early on Start or Quit; none when a Start came since serial.
    void Pause(int ms, quint64 serial);

    QMutex m_mutex;
    QWaitCondition m_wake;
    QString m_fileId;
    QString m_pickCode;
    QString m_address;
    QString m_message;
    bool m_done = false;
    quint64 m_serial = 0;
    CRequestHttps *m_http = nullptr;
    std::atomic<bool> m_stop{false};
};

} // namespace docviewer
