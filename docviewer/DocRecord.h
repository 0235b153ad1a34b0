#pragma once

#include "DocEntry.h"

#include <QString>

namespace docviewer {

// What one record of the main client asks for, read from its decoded fields.
struct DocRequest
{
    enum Action { Nothing, Exit, OpenEntry, LoadAddress };

    Action action = Nothing;
    QString cookieText;
    // For the report page, after the separator in the cookie field.
    QString pageData;
    DocEntry entry;
};

namespace DocRecord {
// The separator between the cookie text and the report page's data.
inline constexpr const char *kPageDataSeparator = "%$#@!%$#@!";

// Cookie text and page data of the cookie field; pieces after the second are dropped.
void SplitCookieField(const QString &field, QString *cookieText, QString *pageData);
// "EXIT" closes; "EXITAPPEAL" closes when the shown address holds the
// record's pick code, and is otherwise an ordinary entry.
DocRequest Read(const QString &cookieField, const DocEntry &entry, const QString &currentAddress);
} // namespace DocRecord

} // namespace docviewer
