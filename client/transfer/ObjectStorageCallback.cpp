/*
 * Turns callback settings into the two Base64 texts that go with an upload completion. Both
 * setters take the same path: JsonText writes the pairs as an object, passing each key and value
 * through JsonString, and the result is encoded and stored. The two texts are independent, so the
 * setters may run in either order, and a later call replaces what an earlier one stored.
 */
#include "ObjectStorageCallback.h"

#include "CUtility.h"

#include <map>

namespace {
std::string Base64(const std::string &text)
{
    return CUtility::Base64Encode(reinterpret_cast<const unsigned char *>(text.data()),
                                  int(text.size()));
}

// The body and variables come from the service's reply: a quote or a
// backslash in them must not change the object's shape.
std::string JsonString(const std::string &text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        // Plain char may be signed: without the cast a UTF-8 byte such as 0xC3 would count as
        // below 0x20 and index digits out of range.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}
} // namespace

std::string ObjectStorageCallback::JsonText(const QList<QPair<std::string, std::string>> &entries,
                                            const std::string &separator)
{
    std::string text = "{";
    for (int i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text += separator;
        text += JsonString(entries.at(i).first) + ":" + JsonString(entries.at(i).second);
    }
    return text + "}";
}

void ObjectStorageCallback::SetCallback(const std::string &callbackUrl,
                                        const std::string &callbackHost,
                                        const std::string &callbackBody,
                                        const std::string &callbackBodyType)
{
    // The map sorts by key: callbackBody, callbackBodyType, callbackHost, callbackUrl, whatever
    // the order here.
    const std::map<std::string, std::string> given{{"callbackUrl", callbackUrl},
                                                   {"callbackHost", callbackHost},
                                                   {"callbackBody", callbackBody},
                                                   {"callbackBodyType", callbackBodyType}};
    QList<QPair<std::string, std::string>> entries;
    for (const auto &entry : given) {
        if (!entry.second.empty())
            entries.append({entry.first, entry.second});
    }
    // With all four arguments empty the text is "{}", not an empty string.
    m_callback = Base64(JsonText(entries, ",  "));
}

void ObjectStorageCallback::SetCallbackVar(const QList<QPair<std::string, std::string>> &vars)
{
    m_callbackVar = Base64(JsonText(vars, ","));
}
