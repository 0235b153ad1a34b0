/*
 * Keeps the state that the window, the engine and the request code share, and works out which
 * track comes next. Values go in and come out through one object, under a mutex that is released
 * before the call returns. Track fields pass through one template that finds the child and runs a
 * small reader on it. Stepping needs both mutexes, so it takes them in turn: state for the current
 * id, list for the neighbour, state again to store it.
 */
#include "CMusicData.h"

#include "player/CFileNode.h"
#include "player/engine/Media.h"

#include <QFile>
#include <QMutexLocker>
#include <QSysInfo>

#include <cstdlib>
#include <ctime>

namespace music {

using player::CFileNode;
using player::CNode;

namespace {
// A zero byte ends the text: "abc", a zero and "def" give "abc". A file that cannot be opened
// gives an empty string.
QString ReadStyle(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

// The file is read with the mutex held, so a second thread waits and gets the cached text. An
// empty result does not count as cached: the next call reads again.
QString CachedStyle(QMutex &mutex, QString &cache, const QString &path)
{
    QMutexLocker lock(&mutex);
    if (cache.isEmpty())
        cache = ReadStyle(path);
    return cache;
}
} // namespace

CMusicData *CMusicData::GetInstance()
{
    static auto *instance = new CMusicData;
    return instance;
}

void CMusicData::SetLoginInfo(const QMap<QString, QString> &cookies, const QString &userId)
{
    m_login.SetLoginInfo(cookies, userId);
}

void CMusicData::GetLoginInfo(QMap<QString, QString> *cookies, QString *userId)
{
    m_login.GetLoginInfo(cookies, userId);
}

void CMusicData::SetPlayList(const player::CDirNode &list)
{
    QMutexLocker lock(&m_listMutex);
    m_playList.CopyFrom(list);
}

void CMusicData::GetPlayList(player::CDirNode *list)
{
    QMutexLocker lock(&m_listMutex);
    list->CopyFrom(m_playList);
}

QString CMusicData::GetPlayListId()
{
    QMutexLocker lock(&m_listMutex);
    return m_playList.GetId();
}

int CMusicData::IndexOf(const QString &id)
{
    QMutexLocker lock(&m_listMutex);
    return m_playList.IndexOfChild(id);
}

// read runs with the list mutex held, so it must not call a method that takes it again: QMutex is
// not recursive by default and the thread would wait for itself. The node must not be kept after
// read returns.
template<typename Read>
bool CMusicData::ReadTrack(const QString &id, Read read)
{
    QMutexLocker lock(&m_listMutex);
    CNode *node = m_playList.GetChildById(id);
    if (!node)
        return false;
    read(node);
    return true;
}

// An id that is not in the list leaves *name as the caller set it.
void CMusicData::GetTrackName(const QString &id, QString *name)
{
    ReadTrack(id, [name](CNode *node) { *name = node->GetName(); });
}

void CMusicData::GetTrackPickCode(const QString &id, QString *pickCode)
{
    ReadTrack(id, [pickCode](CNode *node) { *pickCode = node->GetPickCode(); });
}

void CMusicData::GetTrackSha1(const QString &id, QString *sha1)
{
    ReadTrack(id, [sha1](CNode *node) {
        if (auto *file = qobject_cast<CFileNode *>(node))
            *sha1 = file->GetSha1();
    });
}

bool CMusicData::GetTrackUrl(const QString &id, QString *url)
{
    return ReadTrack(id, [url](CNode *node) { *url = node->GetPlayData(); });
}

void CMusicData::SetTrackUrl(const QString &id, const QString &url)
{
    ReadTrack(id, [&url](CNode *node) { node->SetPlayData(url); });
}

QString CMusicData::GetCurrentId()
{
    QMutexLocker lock(&m_stateMutex);
    return m_currentId;
}

void CMusicData::SetCurrentId(const QString &id)
{
    QMutexLocker lock(&m_stateMutex);
    m_currentId = id;
}

QString CMusicData::ChildId(int index)
{
    QMutexLocker lock(&m_listMutex);
    return m_playList.GetChildIdAt(index);
}

// Wraps at the end: with 3 tracks, index 2 goes to (2 + 1) % 3 = 0, and an index of -1, for a
// current id not in the list, also goes to 0. A manual step ignores the play mode. Random may pick
// the current track again.
void CMusicData::Next(bool automatic)
{
    const QString current = GetCurrentId();
    int index = 0;
    {
        QMutexLocker lock(&m_listMutex);
        const int count = m_playList.GetChilds().size();
        if (count == 0)
            return;
        index = m_playList.IndexOfChild(current);
        if (automatic && m_playMode == Random) {
            // Two picks in the same second start from the same seed.
            std::srand(static_cast<unsigned>(std::time(nullptr)));
            index = std::rand() % count;
        } else if (automatic && m_playMode != ListLoop) {
            // Reached in Single mode: the track starts over and the current id stays. The list
            // mutex is released first, so the engine is not called while it is held.
            lock.unlock();
            player::Media::GetInstance()->Seek(0, nullptr);
            return;
        } else {
            index = (index + 1) % count;
        }
    }
    const QString next = ChildId(index);
    if (!next.isEmpty())
        SetCurrentId(next);
}

void CMusicData::Previous()
{
    const QString current = GetCurrentId();
    QString previous;
    {
        QMutexLocker lock(&m_listMutex);
        const int count = m_playList.GetChilds().size();
        const int index = m_playList.IndexOfChild(current) - 1;
        // Going back from index 0 gives -1, which turns into count - 1, the last track.
        previous = m_playList.GetChildIdAt(index < 0 ? count - 1 : index);
    }
    if (!previous.isEmpty())
        SetCurrentId(previous);
}

int CMusicData::GetPlayMode()
{
    QMutexLocker lock(&m_listMutex);
    return m_playMode;
}

void CMusicData::SetPlayMode(int mode)
{
    QMutexLocker lock(&m_listMutex);
    m_playMode = mode;
}

int CMusicData::GetVolume()
{
    QMutexLocker lock(&m_stateMutex);
    return m_volume;
}

int CMusicData::GetPreviousVolume()
{
    QMutexLocker lock(&m_stateMutex);
    return m_previousVolume;
}

// With the starting volume of 50, SetVolume(130) stores 100 and keeps 50 as the previous volume.
void CMusicData::SetVolume(int volume)
{
    QMutexLocker lock(&m_stateMutex);
    m_previousVolume = m_volume;
    m_volume = qBound(0, volume, 100);
}

float CMusicData::GetSpeed()
{
    QMutexLocker lock(&m_stateMutex);
    return m_speed;
}

void CMusicData::SetSpeed(float speed)
{
    QMutexLocker lock(&m_stateMutex);
    m_speed = qBound(0.5f, speed, 4.0f);
}

int CMusicData::GetTip(QString *text)
{
    QMutexLocker lock(&m_stateMutex);
    *text = m_tipText;
    return m_tipType;
}

void CMusicData::SetTip(int type, const QString &text)
{
    QMutexLocker lock(&m_stateMutex);
    m_tipType = type;
    m_tipText = text;
}

qint64 CMusicData::GetBufferTime()
{
    QMutexLocker lock(&m_stateMutex);
    return m_bufferTime;
}

void CMusicData::SetBufferTime(qint64 ms)
{
    QMutexLocker lock(&m_stateMutex);
    m_bufferTime = ms;
}

void CMusicData::SetSwitches(int flags)
{
    QMutexLocker lock(&m_stateMutex);
    // Each switch is one bit: flags 5 is 4 + 1, which turns m_testEnvironment and m_switch2 on and
    // m_https off.
    m_testEnvironment = flags & 1;
    m_https = flags & 2;
    m_switch2 = flags & 4;
}

bool CMusicData::IsTestEnvironment()
{
    QMutexLocker lock(&m_stateMutex);
    return m_testEnvironment;
}

bool CMusicData::IsHttpsOn()
{
    QMutexLocker lock(&m_stateMutex);
    return m_https;
}

void CMusicData::SetVersion(const QString &version)
{
    // Built before locking, so the mutex covers just the two assignments and both strings change
    // together.
    const QString agent
        = QStringLiteral("Mozilla/5.0; %1; VynDesktop/%2")
              .arg(QStringLiteral("Windows NT/") + QSysInfo::kernelVersion(), version);
    QMutexLocker lock(&m_stateMutex);
    m_version = version;
    m_userAgent = agent;
}

QString CMusicData::GetUserAgent()
{
    QMutexLocker lock(&m_stateMutex);
    return m_userAgent;
}

QString CMusicData::GetVScrollBarStyle()
{
    return CachedStyle(m_stateMutex, m_vScrollBarStyle, QStringLiteral(":/qss/vscrollbar.qss"));
}

QString CMusicData::GetHScrollBarStyle()
{
    return CachedStyle(m_stateMutex, m_hScrollBarStyle, QStringLiteral(":/qss/hscrollbar.qss"));
}

} // namespace music
