#pragma once

#include "InstalledStandIn.h"
#include "client/api/CompanionSender.h"

// The companion hub's sending, for tests of what hands records over.
class CompanionSenderStandIn : public InstalledStandIn<CompanionSender>
{
public:
    void SendToPlayer(bool, QByteArray) override {}
    void SendToPhotoViewer(QByteArray) override {}
    void SendToDocViewer(QByteArray) override {}
    void SendUploadSuccess(QString) override {}
    void SendExitAppeal(QString) override {}
};
