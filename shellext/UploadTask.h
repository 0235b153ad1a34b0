#pragma once

#include <QStringList>

// The "--upload_task=" argument that hands paths to the main client, which
// splits its value at "|" and reads "\" as "/".
class UploadTask
{
public:
    // The longest command line a Windows process takes; the argument keeps to
    // it so that either platform's client receives it whole.
    static constexpr int kMaxArgumentLength = 32767;

    // paths in the order they are handed over.
    explicit UploadTask(const QStringList &paths);

    // Empty (the client starts without uploads) or the one option argument.
    QStringList Arguments() const;
    // Paths the client would read as other paths: they hold "|" or "\".
    QStringList Unpassable() const { return m_unpassable; }
    // Paths after the first one that would take the argument past the bound.
    QStringList OverLength() const { return m_overLength; }

private:
    QString m_argument;
    QStringList m_unpassable;
    QStringList m_overLength;
};
