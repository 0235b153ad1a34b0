#pragma once

#include "FakeSmsCodes.h"

#include <QString>

class FakeService;
struct FakeReply;
struct FakeRequest;

// The passport host's two-step check: it sends an SMS code to an account's
// phone and signs the account in for the right code.
class FakeTwoStep
{
public:
    // POST passport /app/1.0/windows/1.0/code/sms/login and
    // /app/1.0/windows/1.0/login/vip.
    void AddRoutes(FakeService &service);

    // The last code sent for the account, as its phone received it; empty
    // when none is outstanding (a code signs in once).
    QString SentCode(qint64 userId) const;
    int CodesSent() const;
    // Every code sent from now on is this one (the demo's).
    void SetFixedCode(const QString &code);

private:
    void SendCode(FakeService &service, const FakeRequest &request, FakeReply &reply);
    void SignIn(FakeService &service, const FakeRequest &request, FakeReply &reply);

    FakeSmsCodes m_codes; // by user id
};
