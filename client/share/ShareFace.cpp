/*
 * Fetches a picture's bytes through ShareRequests, retrying a failed fetch, and puts the decoded
 * picture into the label it is given.
 */
#include "ShareFace.h"

#include "client/api/ShareRequests.h"
#include "client/widgets/CLabelImage.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QPixmap>

namespace {
constexpr int kTries = 2;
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
        // A failed fetch uses up one attempt and the next starts without a pause; after the second
        // failure the loop ends and the error is logged.
        if (!ShareRequests::FetchPicture(face, &bytes))
            continue;
        QPixmap picture;
        picture.loadFromData(bytes);
        label->setPixmap(picture);
        label->setScaledContents(true);
        return;
    }
    Logger::GetInstance()->Write(LOG_INFO, "get head image failed!");
}
