#pragma once

#include <QMap>
#include <QString>

// The upload broker's answer to one upload initialisation; the caller passes
// it in empty.
struct UploadInitInfo
{
    int statuscode = 0; // 0 accepted, 414 refused, 701 a signed second request is needed
    int status = 0;     // with statuscode 0: 1 upload to object storage, 2 already held
    QString statusmsg;
    QString pickcode;
    QString target;
    QString bucket;
    QString object;
    QString callbackUrl;
    QString callbackBody;
    QMap<QString, QString> callbackVars; // "x:pick_code", "x:user_id", ...
    QString appeal;                      // "want_appeal_ids=<id>" when a refusal may be appealed
    QString sign_key;
    QString sign_check;
};
