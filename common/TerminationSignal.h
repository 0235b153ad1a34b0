#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM (a session's log-off or shutdown), SIGINT (Ctrl+C) and SIGHUP (the
// terminal closed) as one Qt signal in the event loop: the handler only writes
// one byte into a pipe that a notifier watches. SIGINT and SIGHUP are left
// alone where they were ignored at start (a background start, nohup). One
// instance at a time; its destructor puts back what each signal did before.
// A signal that comes while nothing is connected (the first window is still
// being made) goes to the first receiver connected after it.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

public slots:
    // A request to end that comes another way takes the same way out.
    void Request();

signals:
    void received();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void OnReadable();

    QSocketNotifier *m_notifier = nullptr;
    bool m_pending = false;
};
