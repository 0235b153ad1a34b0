#pragma once

#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QStringList>

// logind's manager as far as inhibitor locks and power-off go: each lock is
// the write end of a pipe, so the read end shows when the holder closed it.
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLogind() override;

    // "what/mode" of every inhibit asked for.
    QStringList calls;
    // The interactive flag of every power-off asked for.
    QList<bool> powerOffs;

    // Whether some holder still keeps a lock open.
    bool Held() const;

public slots:
    QDBusUnixFileDescriptor
    Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode);
    void PowerOff(bool interactive);

private:
    QList<int> m_readEnds;
};
