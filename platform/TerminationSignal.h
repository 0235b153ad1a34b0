#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, which a session's log-off or shutdown sends, as a Qt signal in the
// event loop: the handler only writes one byte into a pipe that a notifier
// watches. One instance at a time; its destructor restores the default action.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

signals:
    void received();

private:
    void OnReadable();

    QSocketNotifier *m_notifier = nullptr;
};
