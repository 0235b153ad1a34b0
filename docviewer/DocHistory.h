#pragma once

#include "DocEntry.h"

#include <QList>

namespace docviewer {

// The entries opened so far, newest last, without repeats in a row.
class DocHistory
{
public:
    static constexpr int kLimit = 50;
    // Right margin of the title bar's drag area: wider once there is a
    // history to move through.
    static constexpr int kNarrowMargin = 180;
    static constexpr int kWideMargin = 220;

    // False when the entry equals the newest one and nothing changed.
    bool Add(const DocEntry &entry);
    QList<DocEntry> Entries() const { return m_entries; }
    int Position() const { return m_position; }
    int DragMargin() const { return m_entries.size() >= 2 ? kWideMargin : kNarrowMargin; }

private:
    QList<DocEntry> m_entries;
    int m_position = -1;
};

} // namespace docviewer
