#pragma once

#include <QList>
#include <QPair>

#include <string>

// The upload callback of a multipart completion: two Base64 texts of small
// JSON objects, sent as the headers "x-oss-callback" and "x-oss-callback-var".
class ObjectStorageCallback
{
public:
    // Entries in key order, ",  " between them; empty arguments stay out.
    void SetCallback(const std::string &callbackUrl,
                     const std::string &callbackHost,
                     const std::string &callbackBody,
                     const std::string &callbackBodyType);
    // Pairs in list order, "," between them, empty values included.
    void SetCallbackVar(const QList<QPair<std::string, std::string>> &vars);

    const std::string &Callback() const { return m_callback; }
    const std::string &CallbackVar() const { return m_callbackVar; }

    // {"k":"v", ...} with each key and value escaped as a JSON string.
    static std::string JsonText(const QList<QPair<std::string, std::string>> &entries,
                                const std::string &separator);

private:
    std::string m_callback;
    std::string m_callbackVar;
};
