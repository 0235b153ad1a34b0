/*
 * Buffers incoming chunks and cuts complete messages off the front, either by fixed length or by
 * tracking JSON nesting. The JSON scan keeps its position, depth and string state between calls,
 * so it resumes where the last chunk ended, even in the middle of a string. The positions are
 * offsets into the buffer and must shift whenever bytes leave its front.
 */
#include "RecordAssembler.h"

#include "Logger.h"

namespace {
// A settings document is well below this; a peer that never closes its object
// must not grow the buffer without end.
constexpr int kMaxJsonBytes = 1024 * 1024;
} // namespace

RecordAssembler::RecordAssembler(int recordSize, bool dropEmptyUserId)
    : m_recordSize(recordSize)
    , m_dropEmptyUserId(dropEmptyUserId)
{}

RecordAssembler RecordAssembler::ForJson()
{
    RecordAssembler assembler;
    assembler.m_json = true;
    return assembler;
}

QList<QByteArray> RecordAssembler::Append(const QByteArray &chunk)
{
    m_buffer.append(chunk);
    return m_json ? TakeObjects() : TakeRecords();
}

void RecordAssembler::Clear()
{
    m_buffer.clear();
    m_scanned = 0;
    m_start = -1;
    m_depth = 0;
    m_inString = false;
    m_escaped = false;
}

QList<QByteArray> RecordAssembler::TakeRecords()
{
    QList<QByteArray> records;
    int taken = 0;
    while (m_buffer.size() - taken >= m_recordSize) {
        const QByteArray record = m_buffer.mid(taken, m_recordSize);
        taken += m_recordSize;
        if (m_dropEmptyUserId && record.at(0) == '\0') {
            Logger::GetInstance()->Write(LOG_DEBUG, "record without user id dropped");
            continue;
        }
        records.append(record);
    }
    // With 4-byte records and 10 buffered bytes, two records are taken and 2 bytes wait for the
    // next chunk.
    m_buffer.remove(0, taken);
    return records;
}

QList<QByteArray> RecordAssembler::TakeObjects()
{
    QList<QByteArray> objects;
    int consumed = 0;
    for (; m_scanned < m_buffer.size(); ++m_scanned) {
        if (m_start < 0 && m_buffer.at(m_scanned) != '{') {
            consumed = m_scanned + 1;
            continue;
        }
        if (m_start < 0)
            m_start = m_scanned;
        if (ScanJson(m_buffer.at(m_scanned))) {
            objects.append(m_buffer.mid(m_start, m_scanned + 1 - m_start));
            m_start = -1;
            consumed = m_scanned + 1;
        }
    }
    // For x{"a":1}{"b the first object ends at index 7, so 8 bytes go; m_scanned falls from 11 to
    // 3 and m_start from 8 to 0, with the scan still inside a string at depth 1.
    m_buffer.remove(0, consumed);
    m_scanned -= consumed;
    if (m_start >= 0)
        m_start -= consumed;
    // Checked after finished objects are cut out, so only the unfinished rest counts towards the
    // limit.
    if (m_buffer.size() > kMaxJsonBytes) {
        Logger::GetInstance()->Write(
            LOG_ERROR, "unfinished document over %d bytes dropped", kMaxJsonBytes);
        Clear();
    }
    return objects;
}

bool RecordAssembler::ScanJson(char c)
{
    // Brackets inside strings don't count, and a backslash shields the next character, so an
    // escaped quote doesn't end the string.
    if (m_inString) {
        if (m_escaped)
            m_escaped = false;
        else if (c == '\\')
            m_escaped = true;
        else if (c == '"')
            m_inString = false;
        return false;
    }
    switch (c) {
    case '"':
        m_inString = true;
        return false;
    case '{':
    case '[':
        ++m_depth;
        return false;
    case '}':
    case ']':
        return --m_depth == 0;
    default:
        return false;
    }
}
