#pragma once

#include <QByteArray>
#include <QString>

#include <future>

// The bytes of an upload's part and their MD5. A part is read from the open
// file by descriptor (pread: no shared position) just before it is sent, so
// it holds the file's bytes as they are at its turn; its MD5, which only the
// store's answer is compared with, is taken on a thread of its own while the
// part travels instead of before it leaves.
class PartReader
{
public:
    PartReader() = default;
    ~PartReader();
    PartReader(const PartReader &) = delete;
    PartReader &operator=(const PartReader &) = delete;

    // The bytes [begin, begin + size) of fd; fewer when the file ended or
    // could not be read.
    static QByteArray Read(int fd, qint64 begin, qint64 size);
    // Starts the MD5 of bytes; one at a time.
    void StartMd5(const QByteArray &bytes);
    // Whether an MD5 was started and not taken yet.
    bool Md5Started() const { return m_md5.valid(); }
    // The MD5 started last, upper-case hex as object storage answers it;
    // waits for it. Empty when none was started.
    QString TakeMd5();

private:
    std::future<QString> m_md5;
};
