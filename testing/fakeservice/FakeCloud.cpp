/*
 * Assembles the fake cloud: the constructor creates the service and its doubles, sets the body
 * codec and registers the route families on that one service. The passport and the object store
 * take the service when they are built, while the other doubles receive it in AddRoutes. Starting
 * the service is left to the caller, and the destructor stops it.
 */
#include "FakeCloud.h"

#include "DriveRoutes.h"
#include "EcBodyCodec.h"
#include "FakeCountries.h"
#include "FakeDocumentRoutes.h"
#include "FakeExtractRoutes.h"
#include "FakeFileInfoRoutes.h"
#include "FakeFileOperationRoutes.h"
#include "FakeLabelRoutes.h"
#include "FakeListRoutes.h"
#include "FakeListingRoutes.h"
#include "FakeOfflineRoutes.h"
#include "FakeReceiveRoutes.h"
#include "FakeShareCreateRoutes.h"
#include "FakeShareListRoutes.h"
#include "FakeShareRoutes.h"
#include "FakeShortcutRoutes.h"
#include "FakeThumbnailRoutes.h"
#include "FakeTorrentRoutes.h"
#include "FakeUserInfoRoutes.h"
#include "FakeWatchHistoryRoutes.h"
#include "FakeWebPages.h"
#include "UploadRoutes.h"
#include "player/PlayKeys.h"

// Members are built in the order the class declares them, not the order written here; m_service
// and m_signing must stay declared ahead of m_passport, and m_service ahead of m_objectStore,
// which dereference them.
FakeCloud::FakeCloud()
    : m_service(std::make_unique<FakeService>())
    , m_signing(std::make_unique<FakeSigning>())
    , m_passport(std::make_unique<FakePassport>(*m_service, *m_signing))
    , m_captcha(std::make_unique<FakeCaptcha>())
    , m_twoStep(std::make_unique<FakeTwoStep>())
    , m_qrcode(std::make_unique<FakeQrcode>())
    , m_messages(std::make_unique<FakeMessageRoutes>())
    , m_play(std::make_unique<FakePlay>(player::PlayKeys::kDefaultKeyB))
    , m_upgrade(std::make_unique<FakeUpgrade>())
    , m_objectStore(std::make_unique<FakeObjectStore>(*m_service))
{
    m_service->SetCodec(std::make_shared<EcBodyCodec>());
    DriveRoutes::Register(m_service.get());
    UploadRoutes::Register(m_service.get());
    AddShortcutRoutes(*m_service);
    AddLabelRoutes(*m_service);
    AddShareRoutes(*m_service);
    FakeShareCreateRoutes::Register(*m_service);
    AddReceiveRoutes(*m_service);
    AddFileInfoRoutes(*m_service);
    AddUserInfoRoutes(*m_service);
    AddFileOperationRoutes(*m_service);
    AddThumbnailRoutes(*m_service);
    AddWatchHistoryRoutes(*m_service);
    m_play->AddRoutes(*m_service);
    FakeDocumentRoutes::Register(*m_service);
    // After the document routes: the web host's root answers these pages too.
    FakeWebPages::AddRoutes(*m_service);
    AddListingRoutes(*m_service);
    AddListRoutes(*m_service);
    AddShareListRoutes(*m_service);
    AddOfflineRoutes(*m_service);
    FakeTorrentRoutes::Register(*m_service);
    AddExtractRoutes(*m_service);
    FakeCountries::AddRoutes(*m_service);
    m_signing->AddRoutes(*m_service);
    m_passport->AddRoutes();
    // The callback joins passport and captcha without either holding the other. It captures this,
    // which stays valid because the class can be neither copied nor moved.
    m_passport->SetCaptchaCheck([this](const FakeRequest &request, const QString &answer) {
        return m_captcha->Check(request, answer);
    });
    m_captcha->AddRoutes(*m_service);
    m_twoStep->AddRoutes(*m_service);
    m_qrcode->AddRoutes(*m_service);
    m_messages->AddRoutes(*m_service);
    m_upgrade->AddRoutes(*m_service);
    m_objectStore->AddRoutes();
}

FakeCloud::~FakeCloud()
{
    // Members are destroyed in reverse order, so the doubles would go while the service still
    // exists and could call their handlers.
    m_service->Stop();
}
