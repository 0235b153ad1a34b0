/*
 * Holds the parts of one request as the signer reads them. Init comes first, since it clears
 * headers and parameters and would drop what was set before it; the setters then fill two
 * multimaps. Looking up, replacing and ordering headers all go through HeaderNameLess, while
 * parameter names compare case-sensitively.
 */
#include "ObjectStorageRequest.h"

#include "CUtility.h"

bool HeaderNameLess::operator()(const std::string &a, const std::string &b) const
{
    std::string left = a;
    std::string right = b;
    CUtility::ToLowerAscii(left);
    CUtility::ToLowerAscii(right);
    return left < right;
}

void ObjectStorageRequest::Init(const std::string &method,
                                const std::string &bucket,
                                const std::string &object,
                                const std::string &endpoint)
{
    m_method = method;
    m_bucket = bucket;
    m_object = object;
    m_endpoint = endpoint;
    m_headers.clear();
    m_parameters.clear();
    m_path = "/" + object;
    // Bucket b, object k and endpoint e give path "/k", resource "/b/k" and host "b.e"; without a
    // bucket the resource is "/k" and the host "e".
    m_canonicalResource = bucket.empty() ? m_path : "/" + bucket + m_path;
    m_host = bucket.empty() ? endpoint : bucket + "." + endpoint;
    m_headers.emplace("host", m_host);
}

std::string ObjectStorageRequest::GetHeader(const std::string &name) const
{
    const auto it = m_headers.find(name);
    return it == m_headers.end() ? std::string() : it->second;
}

void ObjectStorageRequest::SetHeader(const std::string &name, const std::string &value)
{
    // Erasing drops every spelling of the name, so setting "Date" also removes "date"; emplace
    // alone would add a second entry.
    m_headers.erase(name);
    m_headers.emplace(name, value);
}

void ObjectStorageRequest::AddHeader(const std::string &name, const std::string &value)
{
    // A multimap inserts after the equal keys already there.
    m_headers.emplace(name, value);
}

void ObjectStorageRequest::SetContentType(const std::string &value)
{
    SetHeader("Content-Type", value);
}

void ObjectStorageRequest::AddParameter(const std::string &name, const std::string &value)
{
    m_parameters.emplace(name, value);
}

std::string ObjectStorageRequest::Query() const
{
    std::string query;
    for (const auto &parameter : m_parameters) {
        if (!query.empty())
            query += '&';
        query += parameter.first;
        // "uploads" with an empty value and "partNumber" with "1" give "partNumber=1&uploads".
        if (!parameter.second.empty())
            query += "=" + parameter.second;
    }
    return query;
}
