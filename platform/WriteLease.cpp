#include "WriteLease.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <mutex>
#include <sys/vfs.h>
#include <unistd.h>

// What a lease cannot see, and so what an unbroken one does not rule out:
// writes through this process's own open file (by this process, a child
// forked before it runs another program, or anyone handed the descriptor or
// attached as a debugger), and writes to the block device beneath the file
// system, which only root can make.
namespace {
constexpr int kSlots = 128;
// The descriptor of each lease held, plus one (0: a free slot), and
// whether its break came: read by the signal handler, on any thread.
std::atomic<int> s_fds[kSlots];
std::atomic_bool s_broken[kSlots];
std::atomic_bool s_unavailable{false};
struct sigaction s_previous;
std::once_flag s_installed;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic_bool::is_always_lock_free,
              "the signal handler needs lock-free atomics");

// Another program's open of a leased file. Only async-signal-safe calls:
// the break is recorded and the lease given up at once. Standard signals
// do not queue, so one signal may stand for several breaks: every lease is
// looked at, not only the one the signal names.
void OnBreak(int signal, siginfo_t *info, void *context)
{
    const int saved = errno;
    for (int i = 0; i < kSlots; ++i) {
        const int fd = s_fds[i].load() - 1;
        if (fd < 0 || ::fcntl(fd, F_GETLEASE) == F_WRLCK)
            continue;
        s_broken[i].store(true);
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    }
    if ((s_previous.sa_flags & SA_SIGINFO) && s_previous.sa_sigaction)
        s_previous.sa_sigaction(signal, info, context);
    else if (!(s_previous.sa_flags & SA_SIGINFO) && s_previous.sa_handler != SIG_DFL
             && s_previous.sa_handler != SIG_IGN)
        s_previous.sa_handler(signal);
    errno = saved;
}

// The default action of SIGIO ends the process.
void InstallHandler()
{
    struct sigaction action = {};
    action.sa_sigaction = OnBreak;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGIO, &action, &s_previous);
}

// Local file systems, where every change of a file's bytes goes through an
// open of it on this machine. Anywhere else (network, FUSE, stacked file
// systems whose lower files have names of their own) another machine or
// another path writes without breaking the lease.
bool LocalFileSystem(int fd)
{
    struct statfs info;
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

int ClaimSlot(int fd)
{
    for (int i = 0; i < kSlots; ++i) {
        int free = 0;
        // Reserved (-1) until its break flag is cleared: the handler skips it.
        if (s_fds[i].compare_exchange_strong(free, -1)) {
            s_broken[i].store(false);
            s_fds[i].store(fd + 1);
            return i;
        }
    }
    return -1;
}
} // namespace

WriteLease::~WriteLease()
{
    Release();
}

WriteLease::WriteLease(WriteLease &&other) noexcept
    : m_fd(other.m_fd)
    , m_slot(other.m_slot)
{
    other.m_fd = -1;
    other.m_slot = -1;
}

WriteLease &WriteLease::operator=(WriteLease &&other) noexcept
{
    if (this != &other) {
        Release();
        m_fd = other.m_fd;
        m_slot = other.m_slot;
        other.m_fd = -1;
        other.m_slot = -1;
    }
    return *this;
}

bool WriteLease::Take(int fd, QString *why)
{
    Release();
    std::call_once(s_installed, InstallHandler);
    m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (s_unavailable.load() || !LocalFileSystem(m_fd)) {
        *why = QStringLiteral("no leases on this file system");
        Release();
        return false;
    }
    // Refused while anyone else has the file open, or mapped.
    if (::fcntl(m_fd, F_SETSIG, SIGIO) != 0 || ::fcntl(m_fd, F_SETLEASE, F_WRLCK) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        Release();
        return false;
    }
    m_slot = ClaimSlot(m_fd);
    if (m_slot < 0) {
        *why = QStringLiteral("too many leases");
        Release();
        return false;
    }
    // A break between the lease and its slot found nothing to give up.
    if (::fcntl(m_fd, F_GETLEASE) != F_WRLCK) {
        s_broken[m_slot].store(true);
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
    }
    return true;
}

bool WriteLease::Unbroken() const
{
    // A break shows at once as the lease's pending type, before the
    // signal's handler has run.
    return m_fd >= 0 && m_slot >= 0 && !s_broken[m_slot].load()
           && ::fcntl(m_fd, F_GETLEASE) == F_WRLCK;
}

void WriteLease::Release()
{
    if (m_slot >= 0)
        s_fds[m_slot].store(0);
    if (m_fd >= 0) {
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
        ::close(m_fd);
    }
    m_fd = -1;
    m_slot = -1;
}

void WriteLease::SetUnavailableForTest(bool unavailable)
{
    s_unavailable = unavailable;
}
