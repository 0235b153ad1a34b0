#pragma once

#include "common/CBaseThread.h"
#include "player/CDirNode.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>

namespace photo {

// The photo viewer's one worker: fetches the picture on screen, then its next,
// next but one and previous neighbours, through signed addresses on the
// thumbnail host after the service's content check, into the per-user cache
// (thumb/<id> for 800-pixel thumbnails, thumb_origin/<id> for full pictures;
// an empty file marks a refused picture). A file appears only when complete.
// One mutex guards every field both threads touch; it is never held across a
// request. Once stopped the worker neither writes nor reports.
class CFileThumbThread : public CBaseThread
{
    Q_OBJECT
public:
    // Connects the three signals to the window's OnSetImage, OnSetIndex and
    // OnForbiddenImage where it has them.
    explicit CFileThumbThread(QObject *window);
    ~CFileThumbThread() override;

    void SetCurrent(const QString &id,
                    const QString &name,
                    const QString &hash,
                    const QString &pickCode,
                    qint64 size,
                    bool waiting);
    void StartFetch(const QString &folderId);
    void SetViewPoisition(int index);
    void SetMode(int mode);
    // Copies the hub's list and reports the current picture's index (-1 when gone).
    void ReloadList();
    // Cuts the worker off from the window and ends its request in flight; it
    // ends at its next check.
    void Stop();
    void Quit() override { Stop(); }

    // "http://<thumbnail host>/thumb/a/bc/de/<hash>_<800|0>?s=<sig>&t=<expiry>";
    // a picture of at most 1 MiB turns mode 0 into 1. Empty without a hash.
    static QString MakeThumbUrl(const QString &hash, qint64 size, int &mode);
    // The pause after a failed fetch, 3000 ms in production.
    static void SetRetryPauseMsForTest(int ms);
    QString CurrentUrlForTest();

signals:
    void setImage(QString imgPath, QString name, int mode);
    void setIndex(int index);
    void forbiddenImage(QString imgPath, int msgCode, QString msg);

protected:
    void run() override;

private:
    struct Picture
    {
        QString id;
        QString name;
        QString hash;
        QString pickCode;
        QString url;
        qint64 size = 0;
        int mode = 0;
    };
    struct Supervision
    {
        int code = 0;
        QString msg;
        QString appealIds;
        QString label;
    };

    // One pass of the loop; the pause that follows it in ms.
    int Pass();
    bool FetchCurrent(const Picture &picture, bool waiting);
    // The entry at index with its address; false outside the list.
    bool PictureAt(int index, int mode, Picture *picture);
    void SetCurrentUrl(const Picture &picture);
    int GetThumb(const Picture &picture);
    bool IsCached(const QString &id, int mode, qint64 *size = nullptr) const;
    bool IsForbidden(const QString &pickCode, Supervision *result);
    static int ParseSupervision(const QByteArray &reply, Supervision *result);
    void MarkForbidden(const Picture &picture, const Supervision &result);
    bool SaveImage(const QByteArray &bytes, const QString &id, int mode);
    void Prefetch(int index);
    QString PathOf(const QString &id, int mode) const;
    bool IsStopped();
    void Pause(int ms);

    QObject *m_window;
    const QString m_cacheRoot;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QString m_folderId;
    bool m_waiting = false;
    player::CDirNode m_list;
    Picture m_current;
    qint64 m_urlBuiltAt = 0;
    QString m_doneUrl;
    int m_viewIndex = -1;
    bool m_stop = false;
};

} // namespace photo
