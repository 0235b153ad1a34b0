#pragma once

#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class FakeService;
struct FakeReply;
struct FakeRequest;

// The object storage uploads go to, answering "<bucket>.<endpoint>" with the
// multipart routes: initiate, upload part, list parts, complete (with the
// upload callback relayed to the broker) and abort. Every request must
// carry a valid version-1 signature of credentials the token route issued,
// their security token and a current date; this check is written apart from
// the client's signer. A part whose body ended before its Content-Length is
// refused. Parts are kept on disk (zero runs stay holes) with ETag = MD5; a
// completed object is assembled in part order and handed to
// the drive by the broker's callback. A completion claims its upload id
// first: as on a real store, a second completion of an id being completed,
// or completed, answers NoSuchUpload, so no two ever write one object.
class FakeObjectStore
{
public:
    static constexpr const char *kBucket = "vyn-fake-bucket";
    static QString Host();

    explicit FakeObjectStore(FakeService &service);
    ~FakeObjectStore();
    void AddRoutes();

    // Faults. The next n part uploads answer a wrong ETag (the part is
    // stored), or are answered as stored but forgotten.
    void SetWrongETags(int count) { m_wrongETags = count; }
    void SetLostParts(int count) { m_lostParts = count; }
    // The next n completions are refused by the broker's check of the
    // assembled file, which ends the upload as a real refusal does.
    void SetRefusedCompletions(int count) { m_refusedCompletions = count; }
    // Part uploads are answered 200 without an ETag and not kept, as by a
    // proxy that swallows them; until switched off.
    void SetPartsWithoutETag(bool on) { m_partsWithoutETag = on; }
    // The next n completions stop once their object is assembled, before it
    // is checked and handed to the broker, until the service's holds are
    // released (FakeService::ReleaseHolds; counted in its HeldCount).
    void HoldCompletions(int count) { m_heldCompletions = count; }
    // The next n part uploads stop once they passed their check, before
    // their bytes are stored, until the service's holds are released.
    void HoldPartWrites(int count) { m_heldPartWrites = count; }
    // Completions that claimed their upload id (those still waiting for the
    // part writes that came before them too) and have not answered yet.
    int Completing() const { return m_completing; }
    // A stored part takes these bytes, listed with their size and MD5: a part
    // whose body was cut, as a store that took it would keep it, or one of
    // another client's. False when there is no such part.
    bool ReplacePart(const QString &uploadId, int number, const QByteArray &bytes);
    // Every open upload ends, as after its expiry: its id is unknown from now on.
    void ForgetUploads();

    // Uploads that were initiated and neither completed nor aborted.
    int OpenUploads();
    // Parts the store holds of an upload, by number.
    QList<int> PartNumbers(const QString &uploadId);
    QStringList UploadIds();
    QString Directory() const { return m_dir.path(); }

private:
    struct Upload
    {
        QString object;
        QMap<int, QString> etags; // by part number
        QMap<int, qint64> sizes;
        // Claimed by a completion: no other completion, part or abort of it
        // is taken until that one failed (and gave it back) or ended it.
        bool completing = false;
        // Part writes that passed their check and have not ended.
        int writing = 0;
    };

    void Serve(const FakeRequest &request, FakeReply &reply);
    bool Authorised(const FakeRequest &request, FakeReply &reply);
    void Initiate(const FakeRequest &request, FakeReply &reply);
    void PutPart(const FakeRequest &request, FakeReply &reply);
    // A part write of an open upload that no completion claimed begins;
    // false when there is none. Every begun write is ended.
    bool BeginWrite(const QString &uploadId, const QString &object);
    void EndWrite(const QString &uploadId);
    void ListParts(const FakeRequest &request, FakeReply &reply);
    void Complete(const FakeRequest &request, FakeReply &reply);
    // Marks an open upload of that object completing and takes it once the
    // part writes begun before the claim ended; false when there is none to
    // claim (unknown, ended, or completing already).
    bool Claim(const QString &uploadId, const QString &object, Upload *upload);
    // True once the upload id is used up, whatever the broker answered;
    // false leaves it for the caller to give back.
    bool CompleteClaimed(const FakeRequest &request,
                         const QString &uploadId,
                         const Upload &upload,
                         FakeReply &reply);
    bool ReadCompletedParts(const FakeRequest &request,
                            const Upload &upload,
                            QList<QPair<int, QString>> *parts,
                            FakeReply &reply);
    void Abort(const FakeRequest &request, FakeReply &reply);
    QString PartPath(const QString &uploadId, int number) const;
    // Writes the parts in order into the object at target; sha1 gets its
    // SHA-1 (upper-case hex).
    bool Assemble(const QString &uploadId,
                  const QList<QPair<int, QString>> &parts,
                  const QString &target,
                  FakeReply &reply,
                  QString *sha1);

    FakeService &m_service;
    QTemporaryDir m_dir;
    QMutex m_mutex;
    // Wakes claims waiting for part writes (with m_mutex).
    QWaitCondition m_written;
    QMap<QString, Upload> m_uploads; // by upload id
    std::atomic<int> m_wrongETags{0};
    std::atomic<int> m_lostParts{0};
    std::atomic<int> m_refusedCompletions{0};
    std::atomic_bool m_partsWithoutETag{false};
    std::atomic<int> m_heldCompletions{0};
    std::atomic<int> m_heldPartWrites{0};
    std::atomic<int> m_completing{0};
};
