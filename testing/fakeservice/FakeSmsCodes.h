#pragma once

#include <QMap>
#include <QMutex>
#include <QString>

// SMS codes the service has sent and not yet seen back, each under what it
// is for (a template and a phone number, an account). Thread-safe.
class FakeSmsCodes
{
public:
    // Every code sent from now on is this one (the demo's); empty: six random digits.
    void SetFixed(const QString &code);
    // Sends a new code for key, replacing one still pending; returns it.
    QString Send(const QString &key);
    // The pending code for key, as the phone shows it; empty when none.
    QString Pending(const QString &key) const;
    // True when code is the one pending for key, which is spent then.
    bool Take(const QString &key, const QString &code);
    int Sent() const;

private:
    mutable QMutex m_mutex;
    QString m_fixed;
    QMap<QString, QString> m_codes;
    int m_sent = 0;
};
