/*
 * Builds one run's argument list: the constructor lays down the fixed options, each chained call
 * appends its own to the same list in call order, and the conversion to QStringList hands over the
 * result. The FakeApi is kept by reference, so it must outlive the builder.
 */
#include "RunnerArgs.h"

#include "testing/support/FakeApi.h"

RunnerArgs::RunnerArgs(FakeApi &api, const QString &dest)
    : m_api(api)
    , m_args{QStringLiteral("--proxy"),
             QString::number(api.Service().Port()),
             QStringLiteral("--user"),
             QString::number(FakeApi::kUserId),
             QStringLiteral("--dest"),
             dest}
{}

RunnerArgs &RunnerArgs::CycleMs(int ms)
{
    m_args << QStringLiteral("--cycle-ms") << QString::number(ms);
    return *this;
}

RunnerArgs &RunnerArgs::Segment(qint64 bytes)
{
    m_args << QStringLiteral("--download-segment") << QString::number(bytes)
           << QStringLiteral("--one-block-limit") << QString::number(bytes);
    return *this;
}

RunnerArgs &RunnerArgs::File(qint64 id, qint64 size, const QString &sha1, const QString &name)
{
    m_args << QStringLiteral("--file") << FileEntry(m_api, id, size, sha1, name);
    return *this;
}

RunnerArgs &RunnerArgs::Folder(qint64 id, const QString &name)
{
    m_args << QStringLiteral("--folder") << FolderEntry(m_api, id, name);
    return *this;
}

RunnerArgs &RunnerArgs::Upload(const QString &path)
{
    m_args << QStringLiteral("--upload") << path;
    return *this;
}

RunnerArgs &RunnerArgs::operator<<(const QString &arg)
{
    m_args << arg;
    return *this;
}

RunnerArgs &RunnerArgs::operator<<(const QStringList &args)
{
    m_args << args;
    return *this;
}

QString RunnerArgs::FileEntry(
    FakeApi &api, qint64 id, qint64 size, const QString &sha1, const QString &name)
{
    // The name stands last because the runner rejoins everything from the fifth field on, so "a:b"
    // survives. Passing sha1 and name in one arg call leaves a "%1" inside the name alone.
    return QStringLiteral("%1:%2:%3:%4:%5").arg(id).arg(api.PickCode(id)).arg(size).arg(sha1, name);
}

QString RunnerArgs::FolderEntry(FakeApi &api, qint64 id, const QString &name)
{
    // Size 0 and the empty SHA-1 keep five fields; the runner refuses an entry with fewer.
    return QStringLiteral("%1:%2:0::%3").arg(id).arg(api.PickCode(id), name);
}
