/*
 * Looks for a file with the same bytes as a document, comparing sizes first and SHA-1 values
 * second. Run copies the current hasher under a mutex and hands the search to the global thread
 * pool. The result travels back as a queued call on the application object, so done runs in that
 * object's thread, some time after Run has returned.
 */
#include "KeptCopyCheck.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QThreadPool>

namespace {
QMutex s_hasherMutex;
KeptCopyCheck::Hasher s_hasher;

KeptCopyCheck::Hasher CurrentHasher()
{
    QMutexLocker lock(&s_hasherMutex);
    return s_hasher ? s_hasher : KeptCopyCheck::Hasher(&KeptCopyCheck::Sha1Of);
}

QString FirstCopy(const KeptCopyCheck::Document &document,
                  const QStringList &files,
                  const KeptCopyCheck::Hasher &hasher)
{
    // The size test comes first because it needs no reading, while a hash goes through the whole
    // file.
    for (const QString &file : files) {
        if (QFileInfo(file).size() != document.size)
            continue;
        if (hasher(file).compare(document.sha1, Qt::CaseInsensitive) == 0)
            return file;
    }
    return QString();
}
} // namespace

QStringList KeptCopyCheck::OfSize(const QStringList &files, qint64 size)
{
    QStringList sized;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (info.isFile() && info.size() == size)
            sized.append(file);
    }
    return sized;
}

void KeptCopyCheck::Run(const Document &document,
                        const QStringList &files,
                        std::function<void(const QString &file)> done)
{
    // Copied into the task, so a later SetHasherForTest does not change a search already started.
    const Hasher hasher = CurrentHasher();
    QCoreApplication *application = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([document, files, hasher, application, done] {
        // Sha1Of gives an empty text for an unreadable file, which would equal an empty SHA-1 of
        // the document; such a document is therefore answered as not found.
        const QString found
            = document.sha1.isEmpty() ? QString() : FirstCopy(document, files, hasher);
        QMetaObject::invokeMethod(
            application, [done, found] { done(found); }, Qt::QueuedConnection);
    });
}

QString KeptCopyCheck::Sha1Of(const QString &file)
{
    QFile bytes(file);
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    if (!bytes.open(QIODevice::ReadOnly) || !sha1.addData(&bytes))
        return QString();
    return QString::fromLatin1(sha1.result().toHex());
}

void KeptCopyCheck::SetHasherForTest(Hasher hasher)
{
    QMutexLocker lock(&s_hasherMutex);
    s_hasher = std::move(hasher);
}
