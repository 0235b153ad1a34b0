#pragma once

#include "ObjectStorageCredentials.h"
#include "ObjectStorageRequest.h"

#include <set>
#include <string>

// Version-1 object-storage signatures: "Authorization: OSS <id>:<base64 of
// HMAC-SHA1 over the string to sign>". Stateless; requests are signed on the
// thread that sends them.
namespace ObjectStorageSigner {
// Adds "Date" when missing, "x-oss-security-token" when a token is given,
// then "Authorization". Anything changed afterwards breaks the signature.
void Sign(const ObjectStorageCredentials &credentials, ObjectStorageRequest &request);
std::string StringToSign(const ObjectStorageRequest &request);
std::string CanonicalHeaders(const ObjectStorageRequest &request);
std::string CanonicalResource(const ObjectStorageRequest &request);
} // namespace ObjectStorageSigner

// The query parameters that take part in a signature (exact, case-sensitive).
const std::set<std::string> &OssSubResources();
// Fills the set anew; run once at start-up, before any transfer thread.
void InitOssSubResources();
