#pragma once

#include "FakeService.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

// What the update host offers. The size goes out as a decimal text, as the
// client reads it, unless sizeAsNumber (which the client reads as 0).
struct FakeUpgradeOffer
{
    QString version = QStringLiteral("2.0.10.2");
    int type = 0;
    QString description;
    bool sizeAsNumber = false;
    // Adds "version_sha256" of the installer to the reply.
    bool withDigest = false;
    // Replaces the size the reply gives; -1 gives the installer's own.
    qint64 announcedSize = -1;
    // The installer's address; empty gives the host's own "/client/<fileName>".
    QString url;
    QString fileName = QStringLiteral("Vyn-setup.exe");
};

// The update host: the version check, whose token (SHA-1 of the platform
// word, the shared salt and the request's time) it checks, and the installer,
// served with ranges unless told to ignore them. By default it offers the
// client's own version, so nothing is shown.
class FakeUpgrade
{
public:
    // The salt both sides know unless the client's setting "update_salt" says otherwise.
    static constexpr const char *kDefaultSalt = "Vyn-update-salt-19c";

    FakeUpgrade();
    FakeUpgrade(const FakeUpgrade &) = delete;
    FakeUpgrade &operator=(const FakeUpgrade &) = delete;

    void AddRoutes(FakeService &service);
    void SetOffer(const FakeUpgradeOffer &offer);
    FakeUpgradeOffer Offer() const;
    void SetInstaller(const QByteArray &bytes);
    QByteArray Installer() const;
    // The whole installer with status 200 whatever the request's "Range".
    void SetIgnoreRange(bool ignore);
    void SetSalt(const QString &salt);
    // The address the reply gives for the installer.
    QString InstallerUrl() const;

private:
    void AnswerCheck(const FakeRequest &request, FakeReply &reply) const;
    void AnswerInstaller(FakeReply &reply, bool ranged) const;

    mutable QMutex m_mutex;
    FakeUpgradeOffer m_offer;
    QByteArray m_installer;
    bool m_ignoreRange = false;
    QString m_salt = QString::fromLatin1(kDefaultSalt);
};
