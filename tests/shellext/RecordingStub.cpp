/*
 * Writes a shell script that plays the client and talks to it through files in its own folder. The
 * constructor lays out the script and a named pipe; when run, the script leaves a record of its
 * arguments and then blocks on the pipe. Release() sends the line it waits for, after which the
 * script leaves a second file that Finished() looks for. The script resolves links to itself, so
 * these files land beside the real script even when it is started through a link.
 */
#include "RecordingStub.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The wait opens its pipe before the record exists, so a release that follows
// the record always finds a reader.
const char kScript[] = "#!/bin/sh\n"
                       "here=$(dirname \"$(readlink -f \"$0\")\")\n"
                       "exec 3<>\"$here/release\"\n"
                       "printf '%s\\0' \"$#\" \"$@\" >\"$here/record.part\"\n"
                       "mv \"$here/record.part\" \"$here/record\"\n"
                       "timeout 120 head -n 1 <&3 >/dev/null && : >\"$here/finished\"\n";
} // namespace

RecordingStub::RecordingStub(const QString &folder)
    : m_dir(folder + QStringLiteral("/client stub"))
{
    // The chain stops at its first failure and leaves m_valid false. mkfifo also fails on an
    // existing path, so a folder can hold one stub only.
    QFile script(Program());
    m_valid
        = QDir().mkpath(m_dir) && script.open(QIODevice::WriteOnly)
          && script.write(kScript) == qint64(sizeof(kScript) - 1)
          && script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
          && mkfifo(QFile::encodeName(m_dir + QStringLiteral("/release")).constData(), 0600) == 0;
}

RecordingStub::~RecordingStub()
{
    // Keeps a test that failed early from leaving the script waiting for its timeout; with no
    // reader the call just returns false.
    Release();
}

QString RecordingStub::Program() const
{
    return m_dir + QStringLiteral("/Vyn");
}

bool RecordingStub::Recorded() const
{
    // The script writes under another name and renames at the end, so an existing record is
    // complete.
    return QFile::exists(m_dir + QStringLiteral("/record"));
}

QStringList RecordingStub::Arguments() const
{
    QFile record(m_dir + QStringLiteral("/record"));
    if (!record.open(QIODevice::ReadOnly))
        return {};
    // Arguments "a" and "b" are stored as "2\0a\0b\0" and split into "2", "a", "b" and an empty
    // tail.
    QList<QByteArray> fields = record.readAll().split('\0');
    fields.removeLast(); // after the last terminator
    QStringList arguments;
    for (const QByteArray &field : fields)
        arguments.append(QString::fromUtf8(field));
    // The count comes first; a record that disagrees with it reads as none.
    if (arguments.isEmpty() || arguments.takeFirst().toInt() != arguments.size())
        return {};
    return arguments;
}

bool RecordingStub::Release()
{
    // Without O_NONBLOCK the open would block until a reader came; with it, it fails at once.
    const int fd = open(QFile::encodeName(m_dir + QStringLiteral("/release")).constData(),
                        O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool written = write(fd, "\n", 1) == 1;
    close(fd);
    return written;
}

bool RecordingStub::Finished() const
{
    // A wait that times out leaves no such file, so this means a release and not merely an end.
    return QFile::exists(m_dir + QStringLiteral("/finished"));
}
