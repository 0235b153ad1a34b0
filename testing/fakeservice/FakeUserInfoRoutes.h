#pragma once

#include <QString>

class FakeService;

// The account record ("pc/user/login_info") with its VIP state and space
// figures, the upload user key, the two account settings, the password-tip
// skip on the passport host, and face images on the host "face".
void AddUserInfoRoutes(FakeService &service);
// Serves face images on another host too: account N's at "/face/N".
void AddFaceImageRoute(FakeService &service, const QString &label);
// Where account N's face image is served on a host.
QString FakeFaceUrl(const QString &host, qint64 userId);
