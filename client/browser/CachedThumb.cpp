/*
 * Reads a cached thumbnail from disk into a cropped pixmap, and on request starts the worker that
 * fetches a missing one. Both halves ask SettingManager::GetThumbFile about the id first; an empty
 * answer ends them before a file is read or a thread is started.
 */
#include "CachedThumb.h"

#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"

#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

CachedThumb::Result CachedThumb::Load(const QString &id, QPixmap *picture)
{
    const QString file = SettingManager::GetInstance()->GetThumbFile(id);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return Missing;
    if (QFileInfo(file).size() <= 0)
        return Refused;
    // Takes the size without decoding the whole picture. A file whose size cannot be told gives -1
    // by -1, which passes this test and is left to the null check below.
    const QSize size = QImageReader(file).size();
    if (size.width() >= kMaxSide || size.height() >= kMaxSide)
        return Unusable;
    const QPixmap whole(file);
    if (whole.isNull())
        return Unusable;
    // A 200x100 picture has side 100 and is cut to 80x100.
    const int side = qMin(whole.width(), whole.height());
    *picture = whole.copy(0, 0, int(side * 0.8), side);
    return Picture;
}

QString CachedThumb::WorkerParameter(const QString &id,
                                     const QString &address,
                                     const QString &hash,
                                     const QString &pickCode)
{
    if (SettingManager::GetInstance()->GetThumbFile(id).isEmpty())
        return QString();
    return QStringList{id, address, hash, pickCode}.join(QLatin1Char('@'));
}

bool CachedThumb::Fetch(const QString &id,
                        const QString &address,
                        const QString &hash,
                        const QString &pickCode)
{
    const QString parameter = WorkerParameter(id, address, hash, pickCode);
    ThreadManager *threads = ThreadManager::GetInstance();
    if (parameter.isEmpty() || threads->GetThumbThreadCount() >= kMaxWorkers)
        return false;
    return threads->StartThread(THREAD_TYPE_THUMB, parameter) != nullptr;
}
