#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, which a session's log-off or shutdown sends, as a Qt signal in the
// event loop: the handler only writes one byte into a pipe that a notifier
// watches. One instance at a time; its destructor restores the default action.
// A signal that comes while nothing is connected (the first window is still
// being made) goes to the first receiver connected after it.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

signals:
    void received();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void OnReadable();

    QSocketNotifier *m_notifier = nullptr;
    bool m_pending = false;
};
