#pragma once

#include <QtGlobal>

#include <atomic>

class QNetworkReply;
struct TransferElementInfo;

// The size of a web file a companion program handed over without one
// (the document viewer hands its downloads over before it knows), asked of
// the host before the download is planned.
namespace WebFileSize {
// Whether the element is such a file: its address came with the hand-over.
bool IsHandedOver(const TransferElementInfo &element);
// The whole size the host names for the element's address, asked for its
// first byte only: the total of a Content-Range, else (a host that ignores
// ranges) the Content-Length of the bytes as they are stored; -1 when the
// reply names none, fails or does not come. Reads no body.
qint64 Ask(const TransferElementInfo &element, const std::atomic_bool *quit);
// The whole size of the file as a reply's head names it: the total of a
// Content-Range from the first byte, or the Content-Length of a 200 reply;
// -1 for a reply without one, or whose body comes packed.
qint64 Announced(QNetworkReply *reply);
} // namespace WebFileSize
