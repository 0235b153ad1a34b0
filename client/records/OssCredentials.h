#pragma once

#include <QString>

// Temporary object-storage credentials as the upload broker hands them out.
// An empty security token means the broker gave none.
struct OssCredentials
{
    QString accessKeyId;
    QString accessKeySecret;
    QString endpoint;
    QString securityToken;
};
