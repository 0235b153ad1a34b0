#include "ShareFace.h"

#include "client/api/CRequestHttps.h"
#include "client/widgets/CLabelImage.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QPixmap>

namespace {
constexpr int kTries = 2;
// Far above any face picture; a bound on what a hostile host can send.
constexpr qint64 kMaxPictureBytes = 4 * 1024 * 1024;

bool Fetch(const QString &face, QByteArray *bytes)
{
    HttpRequestInfo info;
    info.url = face;
    info.method = 0;
    info.out = bytes;
    info.rewriteUrl = true;
    info.ecAllowed = false;
    info.useTimeout = true;
    info.maxReplyBytes = kMaxPictureBytes;
    CRequestHttps request;
    return request.Request(info) == 0;
}
} // namespace

void ShareFace::Load(CLabelImage *label, const QString &face, const char *traceName)
{
    Infor trace(LOG_DEBUG, traceName);
    if (face.isEmpty()) {
        Logger::GetInstance()->Write(LOG_INFO, "get head image failed!head image is empty!");
        return;
    }
    for (int attempt = 0; attempt < kTries; ++attempt) {
        QByteArray bytes;
        if (!Fetch(face, &bytes))
            continue;
        QPixmap picture;
        picture.loadFromData(bytes);
        label->setPixmap(picture);
        label->setScaledContents(true);
        return;
    }
    Logger::GetInstance()->Write(LOG_INFO, "get head image failed!");
}
