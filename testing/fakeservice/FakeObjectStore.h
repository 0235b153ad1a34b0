#pragma once

#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
// the drive by the broker's callback.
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
    };

    void Serve(const FakeRequest &request, FakeReply &reply);
    bool Authorised(const FakeRequest &request, FakeReply &reply);
    void Initiate(const FakeRequest &request, FakeReply &reply);
    void PutPart(const FakeRequest &request, FakeReply &reply);
    void ListParts(const FakeRequest &request, FakeReply &reply);
    void Complete(const FakeRequest &request, FakeReply &reply);
    void Abort(const FakeRequest &request, FakeReply &reply);
    QString PartPath(const QString &uploadId, int number) const;
    bool Assemble(const QString &uploadId,
                  const QList<QPair<int, QString>> &parts,
                  const QString &target,
                  FakeReply &reply);

    FakeService &m_service;
    QTemporaryDir m_dir;
    QMutex m_mutex;
    QMap<QString, Upload> m_uploads; // by upload id
    std::atomic<int> m_wrongETags{0};
    std::atomic<int> m_lostParts{0};
    std::atomic<int> m_refusedCompletions{0};
    std::atomic_bool m_partsWithoutETag{false};
};
