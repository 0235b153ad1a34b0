/*
 * Reads and writes archives in memory through libarchive. Read takes zip, 7z and tar, cleans the
 * paths, loads the files' bytes and at the end adds parent folders the archive did not list; its
 * result tells a needed password from data it cannot read. Write packs entries into a buffer sized
 * beforehand and returns an empty array on failure. Each libarchive handle sits in a unique_ptr,
 * so early returns free it.
 */
#include "FakeArchive.h"

#include <QSet>

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace {
using Reader = std::unique_ptr<archive, int (*)(archive *)>;

// Brings the spellings of a path to one form: "./a/b/" and "/a/b" both become "a/b". The root
// entry "./" becomes empty, which Read skips.
QString CleanPath(const char *path)
{
    QString clean = QString::fromUtf8(path);
    while (clean.startsWith(QLatin1String("./")))
        clean = clean.mid(2);
    while (clean.startsWith(QLatin1Char('/')))
        clean = clean.mid(1);
    while (clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

// archive_read_data gives the bytes read, 0 at the end of the entry and a negative number on
// error. After an error, content may hold the part read so far.
bool ReadData(archive *reader, QByteArray *content)
{
    char buffer[16384];
    for (;;) {
        const la_ssize_t size = archive_read_data(reader, buffer, sizeof buffer);
        if (size == 0)
            return true;
        if (size < 0)
            return false;
        content->append(buffer, int(size));
    }
}

// The folders a path lies in that no entry of their own names.
void AddImpliedFolders(QList<FakeArchive::Entry> *entries)
{
    // Collected in a pass of its own, because an archive may list a folder after the files in it.
    QSet<QString> folders;
    for (const FakeArchive::Entry &entry : qAsConst(*entries)) {
        if (entry.folder)
            folders.insert(entry.path);
    }
    QList<FakeArchive::Entry> added;
    for (const FakeArchive::Entry &entry : qAsConst(*entries)) {
        const QStringList parts = entry.path.split(QLatin1Char('/'));
        // Stops before the last part, which is the entry itself: "a/b/c.txt" tries "a" and then
        // "a/b", so added parents come before their children.
        for (int i = 1; i < parts.size(); ++i) {
            const QString folder = parts.mid(0, i).join(QLatin1Char('/'));
            if (folders.contains(folder))
                continue;
            // Noted at once, so that a second file in the same folder does not add it again.
            folders.insert(folder);
            added.append({folder, true, {}});
        }
    }
    *entries = added + *entries;
}
} // namespace

FakeArchive::ReadResult
FakeArchive::Read(const QByteArray &archive, const QString &password, QList<Entry> *entries)
{
    // When reading fails later on, the list keeps the entries read until then, without the implied
    // folders.
    entries->clear();
    Reader reader(archive_read_new(), archive_read_free);
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_zip(reader.get());
    archive_read_support_format_7zip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (!password.isEmpty())
        archive_read_add_passphrase(reader.get(), password.toUtf8().constData());
    if (archive_read_open_memory(reader.get(), archive.constData(), size_t(archive.size()))
        != ARCHIVE_OK) {
        return ReadResult::Unsupported;
    }
    archive_entry *header = nullptr;
    bool first = true;
    for (;;) {
        const int result = archive_read_next_header(reader.get(), &header);
        if (result == ARCHIVE_EOF)
            break;
        // A warning still comes with a usable header, so only results below ARCHIVE_WARN end the
        // reading. A failure at the very first header means Unsupported, even if a password might
        // be the cause.
        if (result < ARCHIVE_WARN) {
            if (first)
                return ReadResult::Unsupported;
            return archive_read_has_encrypted_entries(reader.get()) > 0 ? ReadResult::NeedsPassword
                                                                        : ReadResult::Unsupported;
        }
        first = false;
        Entry entry;
        entry.path = CleanPath(archive_entry_pathname(header));
        entry.folder = archive_entry_filetype(header) == AE_IFDIR;
        if (entry.path.isEmpty())
            continue;
        // A missing or wrong password can show up only here, when the data is read, so the entry's
        // own encryption flag decides between the two results.
        if (!entry.folder && !ReadData(reader.get(), &entry.content)) {
            return archive_entry_is_encrypted(header) ? ReadResult::NeedsPassword
                                                      : ReadResult::Unsupported;
        }
        entries->append(entry);
    }
    AddImpliedFolders(entries);
    return ReadResult::Ok;
}

QByteArray FakeArchive::Write(const QList<Entry> &entries, Format format, const QString &password)
{
    Reader writer(archive_write_new(), archive_write_free);
    switch (format) {
    case Format::Zip:
        archive_write_set_format_zip(writer.get());
        // The password counts for zip only. If libarchive refuses the encryption, Write gives up
        // instead of returning an archive without it.
        if (!password.isEmpty()
            && (archive_write_set_options(writer.get(), "zip:encryption=traditional") != ARCHIVE_OK
                || archive_write_set_passphrase(writer.get(), password.toUtf8().constData())
                       != ARCHIVE_OK)) {
            return {};
        }
        break;
    case Format::SevenZip:
        archive_write_set_format_7zip(writer.get());
        break;
    case Format::Tar:
        archive_write_set_format_pax_restricted(writer.get());
        break;
    }
    // Room for every entry's bytes, uncompressed, and its headers.
    int room = 1 << 20;
    // Two files of 1000 bytes each make room for 1048576 + 2 * (1000 + 4096) = 1058768 bytes.
    for (const Entry &entry : entries)
        room += entry.content.size() + 4096;
    QByteArray out(room, '\0');
    size_t used = 0;
    if (archive_write_open_memory(writer.get(), out.data(), size_t(out.size()), &used)
        != ARCHIVE_OK) {
        return {};
    }
    for (const Entry &entry : entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry *)> header(archive_entry_new(),
                                                                         archive_entry_free);
        archive_entry_set_pathname_utf8(header.get(), entry.path.toUtf8().constData());
        archive_entry_set_filetype(header.get(), entry.folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(header.get(), entry.folder ? 0755 : 0644);
        // The size has to be known when the header is written, ahead of the data; a folder has
        // none.
        archive_entry_set_size(header.get(), entry.folder ? 0 : entry.content.size());
        // A fixed time keeps the clock out of the archive's bytes.
        archive_entry_set_mtime(header.get(), 1700000000, 0);
        if (archive_write_header(writer.get(), header.get()) != ARCHIVE_OK)
            return {};
        if (!entry.folder && !entry.content.isEmpty()
            && archive_write_data(
                   writer.get(), entry.content.constData(), size_t(entry.content.size()))
                   != la_ssize_t(entry.content.size())) {
            return {};
        }
    }
    // Closing writes the end of the archive, such as a zip's central directory, so "used" is final
    // only after it and the buffer is cut to size last.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return {};
    out.resize(int(used));
    return out;
}
