/*
 * Signs a request by adding headers to it. Sign settles the date and token headers first, because
 * StringToSign reads them back from the request, then takes the HMAC of that text under the secret
 * and stores it as Authorization. The text is made of the method, three standard headers, the
 * x-oss- headers and the resource, followed by those query parameters whose names are in one
 * shared set. That set is filled during static initialisation and read without a lock.
 */
#include "ObjectStorageSigner.h"

#include "CUtility.h"

#include <map>

namespace {
// SHA-1 gives 20 bytes. Base64 writes 4 characters for each started group of 3 bytes, so 7 groups
// make the 28 below.
constexpr int kDigestSize = 20;
constexpr int kSignatureSize = 28;
const char kOssHeaderPrefix[] = "x-oss-";
constexpr size_t kOssHeaderPrefixSize = sizeof kOssHeaderPrefix - 1;

std::set<std::string> &SubResources()
{
    // Built on the first call, so the initialiser of s_filled can fill it without depending on the
    // order in which namespace-scope objects are constructed.
    static std::set<std::string> names;
    return names;
}

// Filled before main so that no thread can meet an empty set; start-up
// fills it once more through InitOssSubResources.
const bool s_filled = [] {
    InitOssSubResources();
    return true;
}();
} // namespace

const std::set<std::string> &OssSubResources()
{
    return SubResources();
}

void InitOssSubResources()
{
    static const char *const kNames[] = {
        "acl",
        "append",
        "qos",
        "cors",
        "uploadId",
        "uploads",
        "partNumber",
        "group",
        "link",
        "symlink",
        "delete",
        "logging",
        "website",
        "notification",
        "eventNotification",
        "tagging",
        "location",
        "objectInfo",
        "objectMeta",
        "bucketInfo",
        "lifecycle",
        "restore",
        "referer",
        "mime",
        "partData",
        "partInfo",
        "position",
        "commitTransition",
        "security-token",
        "callback",
        "callback-var",
        "replication",
        "replicationLocation",
        "replicationProgress",
        "comp",
        "response-expires",
        "response-content-type",
        "response-cache-control",
        "response-content-encoding",
        "response-content-language",
        "response-content-disposition",
        "cname",
        "style",
        "styleName",
        "img",
        "policy",
        "media",
        "chargeType",
        "live",
        "vod",
        "status",
        "startTime",
        "endTime",
        "playlistName",
        "processConfiguration",
        "cacheControl",
        "x-oss-process",
        "stat",
        "udf",
        "udfImage",
        "udfApplication",
        "udfApplicationLog",
        "udfAllInstanceType",
        "udfName",
        "udfId",
        "udfImageDesc",
        "virtualBucket",
        "vpcip",
        "vip",
        "sequential",
    };
    std::set<std::string> &names = SubResources();
    // Emptying first makes a repeated run end with the same set. Between here and the last insert
    // names are missing, and a request signed on another thread meanwhile could lose parameters
    // from its signed text.
    names.clear();
    for (const char *name : kNames)
        names.insert(name);
}

namespace ObjectStorageSigner {

void Sign(const ObjectStorageCredentials &credentials, ObjectStorageRequest &request)
{
    (void)s_filled;
    // The look-up ignores case, so a caller's own "date" is kept. The header has to be in place
    // before the text is built, which includes its value.
    if (request.GetHeader("Date").empty())
        request.SetHeader("Date", CUtility::GmtDate());
    // The name starts with x-oss-, so the token enters the signed text through CanonicalHeaders;
    // set after StringToSign it would travel without being covered by the signature.
    if (!credentials.securityToken.empty())
        request.SetHeader("x-oss-security-token", credentials.securityToken);
    const std::string text = StringToSign(request);
    unsigned char digest[kDigestSize];
    CUtility::HmacSha1(digest,
                       reinterpret_cast<const unsigned char *>(credentials.accessKeySecret.data()),
                       int(credentials.accessKeySecret.size()),
                       reinterpret_cast<const unsigned char *>(text.data()),
                       int(text.size()));
    char signature[kSignatureSize + 1] = {};
    const int written = CUtility::Base64EncodeTo(digest, kDigestSize, signature);
    request.SetHeader("Authorization",
                      "OSS " + credentials.accessKeyId + ":" + std::string(signature, written));
}

std::string StringToSign(const ObjectStorageRequest &request)
{
    // A header that is not set leaves an empty line, so each field keeps its place: a GET with
    // only a date starts with "GET", two empty lines, then the date.
    return request.Method() + "\n" + request.GetHeader("content-md5") + "\n"
           + request.GetHeader("content-type") + "\n" + request.GetHeader("date") + "\n"
           + CanonicalHeaders(request) + CanonicalResource(request);
}

std::string CanonicalHeaders(const ObjectStorageRequest &request)
{
    // Keys go in lower-cased, so the lines are sorted by lower-case name: "X-OSS-Meta-A" with
    // value 1 becomes "x-oss-meta-a:1".
    std::map<std::string, std::string> ossHeaders;
    for (const auto &header : request.GetHeaders()) {
        std::string name = header.first;
        CUtility::ToLowerAscii(name);
        // A name shorter than the prefix compares unequal, so it needs no length check of its own.
        if (name.compare(0, kOssHeaderPrefixSize, kOssHeaderPrefix) == 0)
            ossHeaders.emplace(name, header.second); // the first one met stays
    }
    std::string text;
    for (const auto &header : ossHeaders)
        text += header.first + ":" + header.second + "\n";
    return text;
}

std::string CanonicalResource(const ObjectStorageRequest &request)
{
    std::map<std::string, std::string> signedParameters;
    const std::set<std::string> &names = OssSubResources();
    for (const auto &parameter : request.GetParameters()) {
        if (names.count(parameter.first))
            signedParameters.emplace(parameter.first, parameter.second);
    }
    std::string text = request.CanonicalResource();
    char separator = '?';
    for (const auto &parameter : signedParameters) {
        // For "/b/k" with uploadId=X, partNumber=2 and a name outside the set, the text is
        // "/b/k?partNumber=2&uploadId=X". The first pair gets "?", later ones "&".
        text += separator;
        separator = '&';
        text += parameter.first;
        if (!parameter.second.empty())
            text += "=" + parameter.second;
    }
    return text;
}

} // namespace ObjectStorageSigner
