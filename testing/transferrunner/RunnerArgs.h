#pragma once

#include <QString>
#include <QStringList>

class FakeApi;

// The runner's command line as a test or a benchmark gives it: every run
// names the fake service, its user and where downloads go; the rest is the
// run's own.
class RunnerArgs
{
public:
    RunnerArgs(FakeApi &api, const QString &dest);

    // The engine's pause between its rounds.
    RunnerArgs &CycleMs(int ms);
    // Downloads cut into segments of that size, and files above it taken as
    // two blocks, as the real sizes would be.
    RunnerArgs &Segment(qint64 bytes);
    // A download task of a drive file, or of a drive folder.
    RunnerArgs &File(qint64 id, qint64 size, const QString &sha1, const QString &name);
    RunnerArgs &Folder(qint64 id, const QString &name);
    RunnerArgs &Upload(const QString &path);
    RunnerArgs &operator<<(const QString &arg);
    RunnerArgs &operator<<(const QStringList &args);

    operator QStringList() const { return m_args; }

    // The runner's entries of a task: "id:pick code:size:SHA-1:name", and a
    // folder's "id:pick code:0::name".
    static QString
    FileEntry(FakeApi &api, qint64 id, qint64 size, const QString &sha1, const QString &name);
    static QString FolderEntry(FakeApi &api, qint64 id, const QString &name);

private:
    FakeApi &m_api;
    QStringList m_args;
};
