/*
 * Fetches the viewer's current picture and its neighbours into cache files on a thread of its own.
 * The window's calls change the current picture, the view index and the mode under m_mutex and
 * wake the thread. Each Pass copies that state, works on the copy without the lock while requests
 * run, and returns how long to sleep. FetchCurrent gets the current picture through GetThumb and
 * reports it with setImage; Prefetch then does the same for the neighbours without that report.
 * Nothing is fetched until a folder and a current picture are set, and Stop must come before
 * waiting for the thread.
 */
#include "CFileThumbThread.h"

#include "PhotoDataCenter.h"
#include "common/Clock.h"
#include "common/ReplySizeWatch.h"
#include "common/ServiceHosts.h"
#include "player/CFileNode.h"
#include "player/CRequestHttps.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

#include <atomic>

namespace photo {

namespace {
constexpr qint64 kFullSizeLimit = 1048576;
constexpr qint64 kAddressLifeSecs = 3600;
// An address is rebuilt well before its hour runs out.
constexpr qint64 kAddressRenewSecs = 50 * 60;
constexpr qint64 kSlowReplySecs = 600;
// Atomic because the setter and the fetching thread may use it at the same time.
std::atomic<int> retryPauseMs{3000};

void ConnectWindow(CFileThumbThread *thread, QObject *window, const char *signal, const char *slot)
{
    // SLOT() puts a code character in front of the signature, which is skipped here. Normalizing
    // removes the spaces, as indexOfSlot compares exact text. A window without the slot is passed
    // over quietly.
    const QByteArray normalized = QMetaObject::normalizedSignature(slot + 1);
    if (window && window->metaObject()->indexOfSlot(normalized.constData()) >= 0)
        QObject::connect(thread, signal, window, slot);
}
} // namespace

CFileThumbThread::CFileThumbThread(QObject *window)
    : m_window(window)
    , m_cacheRoot(PhotoDataCenter::GetInstance()->GetCachePath())
{
    ConnectWindow(this,
                  window,
                  SIGNAL(setImage(QString, QString, int)),
                  SLOT(OnSetImage(QString, QString, int)));
    ConnectWindow(this, window, SIGNAL(setIndex(int)), SLOT(OnSetIndex(int)));
    ConnectWindow(this,
                  window,
                  SIGNAL(forbiddenImage(QString, int, QString)),
                  SLOT(OnForbiddenImage(QString, int, QString)));
}

CFileThumbThread::~CFileThumbThread()
{
    // The loop in run ends only once the stop flag is set; without this call the wait could last
    // for good.
    Stop();
    wait();
    player::CRequestHttps::AllowThread(this);
}

void CFileThumbThread::SetRetryPauseMsForTest(int ms)
{
    retryPauseMs = ms;
}

// Builds a signed address and may raise the caller's mode. A file of 1048576 bytes asked for in
// mode 0 becomes mode 1 and ends in "_0"; one byte more stays in mode 0 and ends in "_800". A hash
// starting with ABCDE lies under /A/BC/DE/. An empty hash gives an empty address, which the
// fetching code takes as nothing to fetch.
QString CFileThumbThread::MakeThumbUrl(const QString &hash, qint64 size, int &mode)
{
    if (hash.isEmpty())
        return QString();
    if (mode == 0 && size <= kFullSizeLimit)
        mode = 1;
    // The same text goes into the digest and into the address, and must match. It also makes an
    // address built at a later second differ from the one in m_doneUrl, so the picture counts as
    // new.
    const QString expiry = QString::number(Clock::NowSecs() + kAddressLifeSecs);
    const QByteArray digest = QCryptographicHash::hash(
        QStringLiteral("%1%2%3").arg(kThumbSignText, hash, expiry).toLatin1(),
        QCryptographicHash::Md5);
    const QString signature = QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QString url = QStringLiteral("%1/%2/%3/%4/%5_")
                      .arg(ServiceHosts::Url(ServiceHosts::kThumbnail, QStringLiteral("/thumb")),
                           hash.mid(0, 1),
                           hash.mid(1, 2),
                           hash.mid(3, 2),
                           hash);
    url += mode == 0 ? QStringLiteral("800") : QStringLiteral("0");
    return url + QStringLiteral("?s=%1&t=%2").arg(signature, expiry);
}

void CFileThumbThread::SetCurrent(const QString &id,
                                  const QString &name,
                                  const QString &hash,
                                  const QString &pickCode,
                                  qint64 size,
                                  bool waiting)
{
    QMutexLocker lock(&m_mutex);
    Picture picture;
    picture.id = id;
    picture.name = name;
    picture.hash = hash;
    picture.pickCode = pickCode;
    // A picture never reported starts over from the thumbnail.
    picture.mode = m_waiting ? 0 : m_current.mode;
    picture.size = size;
    picture.url = MakeThumbUrl(hash, size, picture.mode);
    SetCurrentUrl(picture);
    // Set last, because the choice of mode above still needs the flag of the picture before.
    m_waiting = waiting;
}

void CFileThumbThread::StartFetch(const QString &folderId)
{
    {
        QMutexLocker lock(&m_mutex);
        m_folderId = folderId;
        // Prefetch does nothing for a negative index, so neighbours wait until the window gives a
        // position.
        m_viewIndex = -1;
    }
    // Qt ignores start on a running thread; the next pass then simply finds the new folder.
    start(QThread::InheritPriority);
}

void CFileThumbThread::SetViewPoisition(int index)
{
    QMutexLocker lock(&m_mutex);
    if (index == m_viewIndex || index < 0)
        return;
    Picture picture;
    picture.mode = m_current.mode;
    // Past the end of the list the current picture becomes empty, and the thread idles until
    // another is set. The index is stored all the same.
    if (!PictureAt(index, picture.mode, &picture))
        picture = Picture{};
    SetCurrentUrl(picture);
    m_viewIndex = index;
}

void CFileThumbThread::SetMode(int mode)
{
    QMutexLocker lock(&m_mutex);
    if (m_viewIndex >= 0 && mode != m_current.mode) {
        Picture picture;
        if (PictureAt(m_viewIndex, mode, &picture)) {
            // PictureAt may have raised the mode for a small file. Taking it back keeps the line
            // below from undoing that.
            mode = picture.mode;
            SetCurrentUrl(picture);
        }
    }
    m_current.mode = mode;
}

void CFileThumbThread::ReloadList()
{
    player::CDirNode list;
    PhotoDataCenter::GetInstance()->GetDirNode(&list);
    int index = -1;
    {
        QMutexLocker lock(&m_mutex);
        m_list.CopyFrom(list);
        index = m_current.id.isEmpty() ? -1 : m_list.IndexOfChild(m_current.id);
        if (m_stop)
            return;
    }
    // Emitted with the lock released: a slot called directly may call back into a method that
    // takes m_mutex. The index is -1 when no picture is current or the new list lacks it.
    emit setIndex(index);
}

void CFileThumbThread::Stop()
{
    {
        QMutexLocker lock(&m_mutex);
        // Flag and wake-up share the lock with Pause, so a stop cannot fall between its check and
        // its wait and be missed.
        m_stop = true;
        m_wake.wakeAll();
    }
    // A request in flight ends now: a stalled picture host must not keep a
    // closing viewer alive, nor hold up the fetcher of a new list.
    player::CRequestHttps::QuitThread(this);
    if (m_window)
        disconnect(this, nullptr, m_window, nullptr);
}

QString CFileThumbThread::CurrentUrlForTest()
{
    QMutexLocker lock(&m_mutex);
    return m_current.url;
}

void CFileThumbThread::run()
{
    CBaseThread::run();
    while (!IsStopped())
        Pause(Pass());
}

// Does one round of work and returns the milliseconds to wait before the next.
int CFileThumbThread::Pass()
{
    Picture current;
    bool waiting = false;
    QString doneUrl;
    int viewIndex = -1;
    qint64 builtAt = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_folderId.isEmpty() || m_current.id.isEmpty())
            return 1000;
        current = m_current;
        waiting = m_waiting;
        doneUrl = m_doneUrl;
        viewIndex = m_viewIndex;
        builtAt = m_urlBuiltAt;
        // An address still unfetched after more than 3000 seconds, for instance through repeated
        // failures, is signed anew. One already done is left alone, since a new address would make
        // it look unfetched.
        if (!current.url.isEmpty() && current.url != doneUrl
            && Clock::NowSecs() - builtAt > kAddressRenewSecs) {
            int mode = current.mode;
            m_current.url = MakeThumbUrl(current.hash, current.size, mode);
            m_urlBuiltAt = Clock::NowSecs();
            current.url = m_current.url;
        }
    }
    if (current.url.isEmpty() || current.url == doneUrl) {
        // SetCurrentUrl cuts this pause short. The prefetch still goes by the index copied above;
        // a new position counts from the next pass.
        Pause(100);
        Prefetch(viewIndex);
        return 50;
    }
    // The neighbours wait until the current picture is in. Choosing another picture wakes the
    // thread before the retry pause is over.
    if (!FetchCurrent(current, waiting))
        return retryPauseMs;
    Prefetch(viewIndex);
    return 50;
}

bool CFileThumbThread::FetchCurrent(const Picture &picture, bool waiting)
{
    if (GetThumb(picture) <= 0)
        return false;
    bool report = false;
    {
        QMutexLocker lock(&m_mutex);
        // Records the address that was fetched, not the current one: if the window chose another
        // picture meanwhile, the two differ and the next pass fetches it.
        m_doneUrl = picture.url;
        if (waiting && m_waiting) {
            m_waiting = false;
            report = !m_stop && m_current.id == picture.id;
        }
    }
    if (report)
        emit setImage(picture.id, picture.name, picture.mode);
    return true;
}

// Reads m_list, so the caller must hold m_mutex. A node that is not a file gets no hash, therefore
// no address, and GetThumb turns it down.
bool CFileThumbThread::PictureAt(int index, int mode, Picture *picture)
{
    const QList<player::CNode *> &children = m_list.GetChilds();
    if (index < 0 || index >= children.size())
        return false;
    const player::CNode *node = children.at(index);
    const auto *file = qobject_cast<const player::CFileNode *>(node);
    picture->id = node->GetId();
    picture->name = node->GetName();
    picture->pickCode = node->GetPickCode();
    picture->hash = file ? file->GetSha1() : QString();
    picture->size = node->GetSize();
    picture->mode = mode;
    picture->url = MakeThumbUrl(picture->hash, picture->size, picture->mode);
    return true;
}

// The caller must hold m_mutex. Address and build time change together, as Pass judges the age of
// one by the other.
void CFileThumbThread::SetCurrentUrl(const Picture &picture)
{
    m_current = picture;
    m_urlBuiltAt = Clock::NowSecs();
    m_wake.wakeAll();
}

// Returns 1 when a file for the picture is in the cache or the picture is forbidden, and -1 when
// there is nothing to use.
int CFileThumbThread::GetThumb(const Picture &picture)
{
    // The id becomes a file name in PathOf, so it is checked before a path is built.
    if (IsStopped() || picture.url.isEmpty() || m_cacheRoot.isEmpty()
        || !PhotoDataCenter::IsPlainId(picture.id))
        return -1;
    if (IsCached(picture.id, picture.mode))
        return 1;
    Supervision review;
    if (IsForbidden(picture.pickCode, &review)) {
        QString msg = review.msg;
        if (review.code == 2003) {
            // For code 2003 the text carries the details after it, as in
            // "text@@@2003@@@id@@@hash@@@appeal ids@@@label"; the receiver has to split it in this
            // order.
            msg += QStringLiteral("@@@%1@@@%2@@@%3@@@%4@@@%5")
                       .arg(QString::number(review.code),
                            picture.id,
                            picture.hash,
                            review.appealIds,
                            review.label);
        }
        // Leaves an empty file in the cache. IsCached then answers for this picture and mode, so
        // later calls neither ask the service again nor repeat forbiddenImage.
        MarkForbidden(picture, review);
        // Prefetch comes through here too, so the id may be a neighbour's and not that of the
        // picture on screen.
        if (!IsStopped())
            emit forbiddenImage(picture.id, review.code, msg);
        return 1;
    }
    const qint64 start = Clock::NowSecs();
    player::CRequestHttps http;
    // Neither a thumbnail nor the picture itself is larger than the file listed.
    http.SetMaxReplyBytes(ReplySizeWatch::FileBound(picture.size));
    QByteArray body;
    const int result = http.Request(picture.url,
                                    0,
                                    PhotoDataCenter::GetInstance()->GetLoginInfo().headers,
                                    QByteArray(),
                                    &body);
    if (result != 0) {
        qDebug() << "GetThumb failed, outstream is " << body;
        return -1;
    }
    if (Clock::NowSecs() - start > kSlowReplySecs)
        return -1;
    return SaveImage(body, picture.id, picture.mode) ? 1 : -1;
}

bool CFileThumbThread::IsCached(const QString &id, int mode, qint64 *size) const
{
    const QFileInfo info(PathOf(id, mode));
    // A missing file and an empty marker both give size 0; only the return value tells them apart.
    if (size)
        *size = info.exists() ? info.size() : 0;
    return info.exists();
}

bool CFileThumbThread::IsForbidden(const QString &pickCode, Supervision *result)
{
    if (pickCode.isEmpty())
        return false;
    const QByteArray form
        = "module=10&pickcode=" + QUrl::toPercentEncoding(pickCode) + "&preview_type=pic";
    player::CRequestHttps http;
    QByteArray reply;
    const int status = http.Request(
        ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/ufile/supervision")),
        1,
        PhotoDataCenter::GetInstance()->GetLoginInfo().headers,
        form,
        &reply);
    // Only a readable reply with a code other than 0 forbids. A failed request or a reply that is
    // not a JSON object lets the fetch go on.
    return status == 0 && ParseSupervision(reply, result) == 1 && result->code != 0;
}

int CFileThumbThread::ParseSupervision(const QByteArray &reply, Supervision *result)
{
    result->code = 0;
    result->msg.clear();
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject())
        return -1;
    const QJsonObject top = document.object();
    result->msg = top.value(QStringLiteral("msg")).toString();
    // A missing code, or one that is not a number, reads as 0, which IsForbidden takes as allowed.
    result->code = top.value(QStringLiteral("code")).toInt();
    const QJsonObject data = top.value(QStringLiteral("data")).toObject();
    result->appealIds = data.value(QStringLiteral("appeal_unique_ids")).toString();
    result->label = data.value(QStringLiteral("label")).toString();
    return 1;
}

void CFileThumbThread::MarkForbidden(const Picture &picture, const Supervision &)
{
    QMutexLocker lock(&m_mutex);
    if (m_stop)
        return;
    const QString path = PathOf(picture.id, picture.mode);
    QDir().mkpath(QFileInfo(path).path());
    qint64 size = 0;
    // A marker already there is kept. A file with content is replaced by an empty one.
    if (IsCached(picture.id, picture.mode, &size) && size == 0)
        return;
    QSaveFile marker(path);
    if (marker.open(QIODevice::WriteOnly))
        marker.commit();
}

bool CFileThumbThread::SaveImage(const QByteArray &bytes, const QString &id, int mode)
{
    // Held over the local write so that a stop, after which the window
    // deletes the cache, never finds a write under way.
    QMutexLocker lock(&m_mutex);
    if (m_stop)
        return false;
    const QString path = PathOf(id, mode);
    QDir().mkpath(QFileInfo(path).path());
    // The bytes go to a temporary file that takes the final name only on commit. A failed write
    // thus leaves no partial picture for IsCached to find.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

void CFileThumbThread::Prefetch(int index)
{
    // At index 5 this fetches 6, 7 and then 4. At index 0 the last is -1, which PictureAt refuses.
    for (const int neighbour : {index + 1, index + 2, index - 1}) {
        if (IsStopped())
            return;
        Picture picture;
        {
            // Locked anew for each neighbour and released before the request, so the window's
            // calls do not wait for the network. ReloadList may change the list in between, hence
            // the repeated range check.
            QMutexLocker lock(&m_mutex);
            const int size = m_list.GetChilds().size();
            if (index < 0 || index >= size || !PictureAt(neighbour, 0, &picture))
                continue;
        }
        GetThumb(picture);
    }
}

QString CFileThumbThread::PathOf(const QString &id, int mode) const
{
    // Mode 0 and the other modes have separate folders, so the thumbnail and the full picture of
    // one id can both be cached.
    return m_cacheRoot + (mode == 0 ? QStringLiteral("/thumb/") : QStringLiteral("/thumb_origin/"))
           + id;
}

bool CFileThumbThread::IsStopped()
{
    QMutexLocker lock(&m_mutex);
    return m_stop;
}

void CFileThumbThread::Pause(int ms)
{
    QMutexLocker lock(&m_mutex);
    // The wait gives up the mutex while it sleeps. A wake-up sent when the thread is not waiting
    // is lost, which delays a new picture by one pause at most; a stop is still seen through the
    // flag.
    if (!m_stop && ms > 0)
        m_wake.wait(&m_mutex, ms);
}

} // namespace photo
