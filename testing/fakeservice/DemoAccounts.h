#pragma once

#include <QByteArray>
#include <QString>

class FakeMsgServer;
class FakePassport;
class FakeService;
class FakeTwoStep;

// The demo's accounts, all with the same password: the main one (user id
// 10001, with a bound phone, a VIP year and the demo drive) and one per sign-in branch: a
// captcha first (10002), the two-step SMS check (10003), phone binding (10004).
// SMS codes are all "123456".
void AddDemoAccounts(FakeService &service,
                     FakePassport &passport,
                     FakeTwoStep &twoStep,
                     const QString &name,
                     const QString &password);

// What the message server tells the main account on its first query: its
// picture and membership, as after a change.
void AddDemoMessages(FakeService &service, FakeMsgServer &server);

// Signs the main account in as the main client would and returns the session's
// cookie text, for a companion that runs beside the demo.
QByteArray SignInDemoAccount(FakeService &service);

// The demo clock's tick: the main account's unfinished offline tasks and archive
// previews move one step on.
void StepDemoOfflineTasks(FakeService &service);
