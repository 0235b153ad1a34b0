/*
 * Turns typed lines into actions on the newest QR code. Start launches a detached thread that
 * reads standard input and hands each line to Run, which acts on the code and returns the answer
 * to print. Thread and phone share a small block with a mutex and a pointer; the destructor clears
 * the pointer, and the thread ends at the next line it reads.
 */
#include "DemoPhone.h"

#include "FakeQrcode.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <iostream>
#include <string>
#include <thread>

namespace {
constexpr qint64 kMainUserId = 10001;
}

// Outlives the phone: the reader may sit in a read that never returns, and
// finds the phone gone when a line still comes.
struct DemoPhone::Shared
{
    // Held through a whole Run, so the destructor waits until a running command is done with the
    // FakeQrcode.
    QMutex mutex;
    FakeQrcode *qrcode = nullptr;
};

DemoPhone::DemoPhone(FakeQrcode &qrcode)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->qrcode = &qrcode;
}

DemoPhone::~DemoPhone()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->qrcode = nullptr;
}

void DemoPhone::Start()
{
    // Captures the shared block and not this, since the detached thread can outlive the phone.
    std::thread([shared = m_shared] {
        std::string line;
        while (std::getline(std::cin, line)) {
            QMutexLocker lock(&shared->mutex);
            if (!shared->qrcode)
                return;
            const QString answer = Run(*shared->qrcode, QString::fromStdString(line));
            if (!answer.isEmpty())
                std::cerr << "phone: " << answer.toStdString() << std::endl;
        }
    }).detach();
}

QString DemoPhone::Run(FakeQrcode &qrcode, const QString &line)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QString();
    const QString uid = qrcode.LastUid();
    if (uid.isEmpty())
        return QStringLiteral("no QR code yet");
    const QString command = words.first();
    if (command == QLatin1String("scan") && words.size() == 1 && qrcode.Scan(uid))
        return QStringLiteral("scanned ") + uid;
    if (command == QLatin1String("expire") && words.size() == 1 && qrcode.Expire(uid))
        return QStringLiteral("expired ") + uid;
    // A second word must parse as a number: "confirm abc" leaves ok false and falls through to the
    // list of commands, as does a command the FakeQrcode turns down.
    if (command == QLatin1String("confirm") && words.size() <= 2) {
        bool ok = words.size() == 1;
        const qint64 userId = ok ? kMainUserId : words.at(1).toLongLong(&ok);
        if (ok && qrcode.Confirm(uid, userId))
            return QStringLiteral("confirmed %1 as %2").arg(uid).arg(userId);
    }
    return QStringLiteral("commands: scan, confirm [user id], expire");
}
