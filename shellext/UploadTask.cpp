/*
 * Joins paths with "|" into a single option argument and sorts the rest into two lists by the
 * reason they were left out, all in the constructor.
 */
#include "UploadTask.h"

namespace {
const QString kOption = QStringLiteral("--upload_task=");

bool IsPassable(const QString &path)
{
    return !path.contains(QLatin1Char('|')) && !path.contains(QLatin1Char('\\'));
}
} // namespace

UploadTask::UploadTask(const QStringList &paths)
{
    QString value;
    for (const QString &path : paths) {
        if (!IsPassable(path)) {
            m_unpassable.append(path);
            continue;
        }
        // The option name takes 14 characters, so the joined paths may take 32753, separators
        // included.
        const QString next = value.isEmpty() ? path : value + QLatin1Char('|') + path;
        // Stops rather than skips, so what goes through is a prefix of the selection.
        if (!m_overLength.isEmpty() || kOption.size() + next.size() > kMaxArgumentLength) {
            m_overLength.append(path);
            continue;
        }
        value = next;
    }
    // With no path accepted, the option is omitted altogether.
    if (!value.isEmpty())
        m_argument = kOption + value;
}

QStringList UploadTask::Arguments() const
{
    return m_argument.isEmpty() ? QStringList() : QStringList{m_argument};
}
