#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An archive's real bytes read and written through libarchive (zip, 7z, tar,
// password zip), for the fake's extraction routes, the demo drive and tests.
namespace FakeArchive {
struct Entry
{
    // Inside the archive, "/"-separated, no leading or trailing "/".
    QString path;
    bool folder = false;
    QByteArray content;
};

enum class Format { Zip, SevenZip, Tar };

enum class ReadResult {
    Ok,
    Unsupported,   // not an archive libarchive knows
    NeedsPassword, // encrypted, and the password is missing or wrong
};

// Every entry with its bytes; folders only implied by a file's path are
// added, so that each level is listed once.
ReadResult Read(const QByteArray &archive, const QString &password, QList<Entry> *entries);

// A password encrypts a zip's entries (the traditional scheme); the other
// formats ignore it. Empty on failure.
QByteArray Write(const QList<Entry> &entries, Format format, const QString &password = {});
} // namespace FakeArchive
