#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A file the download tests serve: zeros except for a few patches of noise,
// so that large files stay sparse on disk yet every block and segment border
// holds bytes of its own.
struct DownloadSource
{
    QString relative;
    qint64 size = 0;
    QList<QPair<qint64, QByteArray>> patches;
    QString sha1;

    // Writes the file under folder (patches of 64 KiB at the offsets, noise
    // seeded by seed) and reads its SHA-1; an empty sha1 tells of a failure.
    static DownloadSource Make(const QString &folder,
                               const QString &relative,
                               qint64 size,
                               const QList<qint64> &patchAt,
                               quint32 seed);
    // The first length bytes, written sparsely to path.
    bool WritePrefix(const QString &path, qint64 length) const;
};
