#pragma once

#include "FakeCaptcha.h"
#include "FakeMessageRoutes.h"
#include "FakeObjectStore.h"
#include "FakePassport.h"
#include "FakePlay.h"
#include "FakeQrcode.h"
#include "FakeService.h"
#include "FakeSigning.h"
#include "FakeTwoStep.h"
#include "FakeUpgrade.h"

#include <memory>

// The whole fake cloud, built one way for the program and the tests: the
// service with every route family (drive, upload, shortcuts, labels, shares,
// file information, file operations, user information, folder listings and
// search, the special lists, offline tasks, countries, the message host's
// server list, empty until set, the video player's play, subtitle, history
// and transcoding routes, the update host, a plain page for each page of the
// website the client's bars open) and the sign-in doubles
// behind it (signing keys, passport, captcha, two-step check, QR codes), the
// passport checking captcha answers with the captcha host. It speaks the real
// body codec, as clients do by default, and is not started yet. The captcha
// draws with fonts: build it on the GUI thread of a QGuiApplication.
class FakeCloud
{
public:
    FakeCloud();
    // Stops the service before the doubles its handlers use go.
    ~FakeCloud();
    FakeCloud(const FakeCloud &) = delete;
    FakeCloud &operator=(const FakeCloud &) = delete;

    FakeService &Service() { return *m_service; }
    const FakeService &Service() const { return *m_service; }
    FakeSigning &Signing() { return *m_signing; }
    FakePassport &Passport() { return *m_passport; }
    FakeCaptcha &Captcha() { return *m_captcha; }
    FakeTwoStep &TwoStep() { return *m_twoStep; }
    FakeQrcode &Qrcode() { return *m_qrcode; }
    FakeMessageRoutes &Messages() { return *m_messages; }
    // Takes the player's built-in key B until told another.
    FakePlay &Play() { return *m_play; }
    FakeUpgrade &Upgrade() { return *m_upgrade; }
    FakeObjectStore &ObjectStore() { return *m_objectStore; }

private:
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<FakeSigning> m_signing;
    std::unique_ptr<FakePassport> m_passport;
    std::unique_ptr<FakeCaptcha> m_captcha;
    std::unique_ptr<FakeTwoStep> m_twoStep;
    std::unique_ptr<FakeQrcode> m_qrcode;
    std::unique_ptr<FakeMessageRoutes> m_messages;
    std::unique_ptr<FakePlay> m_play;
    std::unique_ptr<FakeUpgrade> m_upgrade;
    std::unique_ptr<FakeObjectStore> m_objectStore;
};
