#pragma once

#include <QString>

#include <memory>

class FakeQrcode;

// In the demo a person plays the phone app for the QR-code sign-in, one line
// on the program's standard input at a time: "scan", "confirm" (as the main
// demo account, or "confirm USERID"), "expire", each for the newest code.
class DemoPhone
{
public:
    explicit DemoPhone(FakeQrcode &qrcode);
    // Stops taking lines; one read later is dropped.
    ~DemoPhone();
    DemoPhone(const DemoPhone &) = delete;
    DemoPhone &operator=(const DemoPhone &) = delete;

    // Reads standard input on a thread of its own until it ends; the answers
    // go to standard error.
    void Start();
    // Carries out one line; returns what to tell the person.
    static QString Run(FakeQrcode &qrcode, const QString &line);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
