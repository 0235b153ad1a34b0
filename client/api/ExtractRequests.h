#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class CDirNode;

// Online extraction of an archive in the drive, without a window: the
// archive's state and the push that unpacks it, its listing, and the
// extraction of chosen entries into a folder with its progress.
namespace ExtractRequests {
// What an extraction request came to. ok: the service accepted it; error:
// what to show otherwise. The other fields are those the request reads.
struct ExtractReply
{
    bool ok = false;
    // The service answered (the reply may still be unreadable or a refusal).
    bool answered = false;
    QString error;
    int code = 0;
    int unzipStatus = 0;
    int progress = 0;
    int extractId = 0;
    int percent = 0;
    bool cancelled = false;
};

// A listing page: the next marker and whether more entries follow.
struct ListingReply
{
    bool ok = false;
    QString error;
    QString marker;
    bool hasFile = false;
};

// GET and POST pc/ufile/push_extract: the archive's state and progress, and
// the push (with the archive's password when it has one).
ExtractReply FetchState(const QString &pickCode);
ExtractReply Push(const QString &pickCode, const QString &secret);
// The form of an extraction of folders and files of the archive's folder
// folderPath into the drive folder target.
QString ExtractBody(const QStringList &folders,
                    const QString &folderPath,
                    const QStringList &files,
                    const QString &pickCode,
                    const QString &target);
// POST pc/ufile/add_extract_file with that form: the extraction's id;
// the reply's "code" whenever it answered.
ExtractReply StartFiles(const QString &body);
// GET pc/ufile/add_extract_file of an extraction: its percent.
ExtractReply FetchProgress(int extractId);
// POST pc/ufile/cancel_extract_task of an extraction.
ExtractReply Cancel(int extractId);

// The readers of those replies.
ExtractReply ParseState(const QByteArray &reply);
ExtractReply ParsePush(const QByteArray &reply);
ExtractReply ParseStart(const QByteArray &reply);
ExtractReply ParseProgress(const QByteArray &reply);
ExtractReply ParseCancel(const QByteArray &reply);

// The query of a listing page of batchSize entries of folder name below paths.
QString ListingQuery(const QString &pickCode,
                     const QString &marker,
                     const QString &name,
                     const QString &paths,
                     int batchSize);
// GET pc/ufile/extract_info of a listing page, its entries added to *node.
ListingReply FetchListing(const QString &query, CDirNode *node);
// A listing page: entries (folders by "file_category" 0) and the path
// levels into *node; more follow only for "has_file" the text "true".
ListingReply ParseListing(const QByteArray &reply, CDirNode *node);
} // namespace ExtractRequests
