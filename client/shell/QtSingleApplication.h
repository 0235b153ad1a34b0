#pragma once

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QtLocalPeer;

// The main client's application object: a later start hands its command line
// to the running instance, which relays it to the current activation window.
class QtSingleApplication : public QApplication
{
    Q_OBJECT
public:
    QtSingleApplication(int &argc, char **argv, const QString &applicationId);

    bool startListening();
    bool sendMessage(const QString &message, int timeout = 5000);
    QString lockFileName() const;
    // The window must offer the slot onAppMsg(QString).
    void setActivationWindow(QWidget *window, bool activateOnMessage);
    QWidget *activationWindow() const { return m_activationWindow; }

signals:
    void messageReceived(QString message);
    void appMsg(QString message);
    // The session manager's Die, or another request to quit the whole program.
    void quitRequested();

public slots:
    void onMessageReceived(QString message);

protected:
    bool event(QEvent *event) override;

private:
    void ReplayPending();

    QtLocalPeer *m_peer;
    // Guarded: the start-up destroys the login window while it is still stored.
    QPointer<QWidget> m_activationWindow;
    bool m_activateOnMessage = false;
    // Messages that came while no window took them (during start-up, or
    // between the login window and the main window); the next one gets them.
    QStringList m_pending;
};
