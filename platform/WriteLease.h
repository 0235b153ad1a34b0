#pragma once

#include <QString>

// A write lease (fcntl F_SETLEASE) on an open file: while it is unbroken, no
// process, this one included, has opened the file or cut it by its name
// since it was taken, and nobody had it open then but the open file it was
// taken on. It is taken through a descriptor of its own, which the holder
// reads by and which keeps the lease when the descriptor it was taken from
// is closed. Another program's open breaks it; it is then given up at once,
// so that the open goes on without waiting for the kernel's break time.
class WriteLease
{
public:
    WriteLease() = default;
    ~WriteLease();
    WriteLease(WriteLease &&other) noexcept;
    WriteLease &operator=(WriteLease &&other) noexcept;
    WriteLease(const WriteLease &) = delete;
    WriteLease &operator=(const WriteLease &) = delete;

    // Takes the lease on the open file of fd. False, with the reason in
    // *why, when the file is open elsewhere, not the caller's, on a file
    // system whose files others can change unseen (network, FUSE, stacked),
    // or when leases are off.
    bool Take(int fd, QString *why);
    // The lease's own descriptor; -1 when none is held.
    int Descriptor() const { return m_fd; }
    // Whether nothing has broken the lease since it was taken.
    bool Unbroken() const;
    // Gives the lease up and closes its descriptor.
    void Release();

    // While set, every file system answers as one without leases.
    static void SetUnavailableForTest(bool unavailable);

private:
    int m_fd = -1;
    int m_slot = -1;
};
