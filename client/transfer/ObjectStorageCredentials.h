#pragma once

#include <string>

// Temporary object-storage credentials as the signer takes them (UTF-8).
struct ObjectStorageCredentials
{
    std::string accessKeyId;
    std::string accessKeySecret;
    std::string securityToken;
};
