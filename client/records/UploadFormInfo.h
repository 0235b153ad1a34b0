#pragma once

#include <QString>

// The upload broker's parameters for one form upload to object storage.
struct UploadFormInfo
{
    QString accessid;
    QString callback;
    // Address of the form POST.
    QString host;
    // The object name, sent as "key".
    QString object;
    QString policy;
    QString signature;
};
