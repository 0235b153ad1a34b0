/*
 * Turns a record's decoded fields into one request: the cookie field is split first, then the
 * first matching rule picks the action.
 */
#include "DocRecord.h"

#include <QStringList>

namespace docviewer {

void DocRecord::SplitCookieField(const QString &field, QString *cookieText, QString *pageData)
{
    // Splitting an empty field still yields one empty piece, so first() is valid here.
    const QStringList pieces = field.split(QLatin1String(kPageDataSeparator));
    *cookieText = pieces.first();
    *pageData = pieces.size() > 1 ? pieces.at(1) : QString();
}

DocRequest
DocRecord::Read(const QString &cookieField, const DocEntry &entry, const QString &currentAddress)
{
    DocRequest request;
    SplitCookieField(cookieField, &request.cookieText, &request.pageData);
    request.entry = entry;
    if (entry.fileId == QLatin1String("EXIT")) {
        request.action = DocRequest::Exit;
    } else if (entry.fileId == QLatin1String("EXITAPPEAL")
               && currentAddress.contains(entry.pickCode)) {
        request.action = DocRequest::Exit;
    } else if (!entry.pickCode.isEmpty()) {
        // A pick code outranks an address: an entry with both is opened as an entry.
        request.action = DocRequest::OpenEntry;
    } else if (!entry.url.isEmpty()) {
        request.action = DocRequest::LoadAddress;
    }
    return request;
}

} // namespace docviewer
