#pragma once

#include "testing/fakeservice/FakeCaptcha.h"
#include "testing/fakeservice/FakePassport.h"
#include "testing/fakeservice/FakeQrcode.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/fakeservice/FakeSigning.h"
#include "testing/fakeservice/FakeTwoStep.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>

// Reply fixtures written with single quotes: "{'state':true}".
QByteArray Json(QByteArray text);

// The fake service with every API family's routes and every sign-in route
// (passport, captcha, two-step check, countries, QR codes), reached by the
// client as its HTTP proxy, and a signed-in account whose login the client holds.
// Plain HTTP with the real body codec, as the client runs by default; tests
// read requests as the service decoded them.
class FakeApi
{
public:
    static constexpr qint64 kUserId = 10001;

    FakeApi();
    ~FakeApi();

    bool IsRunning() const { return m_running; }
    FakeService &Service() { return *m_service; }
    FakeSigning &Signing() { return *m_signing; }
    FakePassport &Passport() { return *m_passport; }
    FakeCaptcha &Captcha() { return *m_captcha; }
    FakeTwoStep &TwoStep() { return *m_twoStep; }
    FakeQrcode &Qrcode() { return *m_qrcode; }

    // Answers a route of the API host with a fixed reply (a fixture).
    void
    Answer(const QString &method, const QByteArray &path, const QByteArray &body, int status = 200);
    // The requests of one method and path, oldest first.
    QList<FakeRequest> RequestsTo(const QString &method, const QByteArray &path) const;
    // The last request; empty when none was made.
    FakeRequest LastRequest() const;

    // Fields set values the routes answer with in place of the entry's own.
    qint64 AddFolder(const QString &name, qint64 parentId = 0, const QVariantMap &fields = {});
    qint64 AddFile(const QString &name,
                   const QByteArray &content,
                   qint64 parentId = 0,
                   const QVariantMap &fields = {});
    QString PickCode(qint64 entryId);

    // The query without the codec's token.
    static QByteArray PlainQuery(const FakeRequest &request);
    // The client forgets its login.
    static void SignOutClient();

private:
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<FakeSigning> m_signing;
    std::unique_ptr<FakePassport> m_passport;
    std::unique_ptr<FakeCaptcha> m_captcha;
    std::unique_ptr<FakeTwoStep> m_twoStep;
    std::unique_ptr<FakeQrcode> m_qrcode;
    bool m_running = false;
};
