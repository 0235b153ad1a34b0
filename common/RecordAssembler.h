#pragma once

#include <QByteArray>
#include <QList>

// Joins the chunks a local socket delivers into whole messages: fixed-size
// records on a viewer's channel, JSON objects on the message client's. A chunk
// may hold part of a message, several messages, or both; what is left over
// waits for the next chunk.
class RecordAssembler
{
public:
    // Records of recordSize bytes; with dropEmptyUserId a record whose user id
    // (its first byte) is empty is dropped and the ones after it are kept.
    RecordAssembler(int recordSize, bool dropEmptyUserId);
    // Top-level JSON objects; bytes between objects are skipped.
    static RecordAssembler ForJson();

    // The messages completed by this chunk, in order.
    QList<QByteArray> Append(const QByteArray &chunk);
    // Forgets a partial message, for example when the peer went away.
    void Clear();
    int Buffered() const { return int(m_buffer.size()); }

private:
    RecordAssembler() = default;
    QList<QByteArray> TakeRecords();
    QList<QByteArray> TakeObjects();
    // Scans one byte of JSON; true when it closes a top-level object.
    bool ScanJson(char c);

    QByteArray m_buffer;
    int m_recordSize = 0;
    bool m_dropEmptyUserId = false;
    bool m_json = false;
    // JSON scan state; m_scanned bytes of the buffer have been seen.
    int m_scanned = 0;
    int m_start = -1;
    int m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
};
