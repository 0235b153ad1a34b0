#pragma once

#include <map>
#include <string>

// Orders header names as their ASCII-lower-cased copies compare, so that
// look-ups ignore letter case while each name keeps the case it was given.
struct HeaderNameLess
{
    bool operator()(const std::string &a, const std::string &b) const;
};

// One object-storage request, addressed by virtual host: built, given its
// headers and parameters, signed (ObjectStorageSigner), sent once. Bucket,
// key and endpoint are used verbatim.
class ObjectStorageRequest
{
public:
    using Headers = std::multimap<std::string, std::string, HeaderNameLess>;
    using Parameters = std::multimap<std::string, std::string>;

    virtual ~ObjectStorageRequest() = default;

    // Empties headers and parameters, derives path, host and canonical
    // resource, and adds the one header "host".
    void Init(const std::string &method,
              const std::string &bucket,
              const std::string &object,
              const std::string &endpoint);

    // The first header of that name, whatever its case; empty when none.
    std::string GetHeader(const std::string &name) const;
    // Replaces every header of that name by one under the name as given.
    void SetHeader(const std::string &name, const std::string &value);
    void AddHeader(const std::string &name, const std::string &value);
    void SetContentType(const std::string &value);
    void AddParameter(const std::string &name, const std::string &value);

    const std::string &Method() const { return m_method; }
    const std::string &Bucket() const { return m_bucket; }
    const std::string &Object() const { return m_object; }
    const std::string &Endpoint() const { return m_endpoint; }
    const Headers &GetHeaders() const { return m_headers; }
    const Parameters &GetParameters() const { return m_parameters; }
    const std::string &CanonicalResource() const { return m_canonicalResource; }
    const std::string &Path() const { return m_path; }
    const std::string &Host() const { return m_host; }
    // The query as sent: parameters in order, "name=value" or the bare
    // name for an empty value, joined by "&".
    std::string Query() const;

private:
    std::string m_method;
    std::string m_bucket;
    std::string m_object;
    std::string m_endpoint;
    Headers m_headers;
    Parameters m_parameters;
    std::string m_canonicalResource;
    std::string m_path;
    std::string m_host;
};
