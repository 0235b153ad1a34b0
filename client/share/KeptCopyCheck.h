#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Looks for a file that already holds a document's bytes (a copy an earlier
// download kept), hashing the candidates on a worker thread so that the
// window goes on meanwhile. The answer comes on the application's thread.
namespace KeptCopyCheck {
// What the check needs of the document: its size and SHA-1, copied, so that
// the worker never touches a list's node.
struct Document
{
    qint64 size = 0;
    QString sha1;
};

// The files of the document's size, of those given.
QStringList OfSize(const QStringList &files, qint64 size);
// done gets the first file whose SHA-1 is the document's, or an empty text.
void Run(const Document &document,
         const QStringList &files,
         std::function<void(const QString &file)> done);
// The SHA-1 of a file in hexadecimal; empty when it cannot be read.
QString Sha1Of(const QString &file);
// Replaces Sha1Of on the worker; an empty function restores it.
using Hasher = std::function<QString(const QString &file)>;
void SetHasherForTest(Hasher hasher);
} // namespace KeptCopyCheck
