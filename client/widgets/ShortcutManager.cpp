#include "ShortcutManager.h"

namespace {
constexpr qint64 kNone = Qt::NoModifier;
constexpr qint64 kCtrl = Qt::ControlModifier;
constexpr qint64 kShift = Qt::ShiftModifier;
constexpr qint64 kAlt = Qt::AltModifier;

// The rows the list pages act on: select all, delete, open, steps and rename.
const ShortcutKeyInfo kShortcuts[] = {
    {17, Qt::Key_A, kCtrl, false},
    {21, Qt::Key_Delete, kNone, false},
    {22, Qt::Key_Return, kNone, false},
    {22, Qt::Key_Down, kAlt, false},
    {26, Qt::Key_Down, kNone, false},
    {27, Qt::Key_Right, kNone, false},
    {24, Qt::Key_Up, kNone, false},
    {25, Qt::Key_Left, kNone, false},
    {31, Qt::Key_Down, kShift, false},
    {29, Qt::Key_Right, kShift, false},
    {30, Qt::Key_Up, kShift, false},
    {28, Qt::Key_Left, kShift, false},
    {13, Qt::Key_F2, kNone, false},
    {13, Qt::Key_C, kAlt, false},
};
} // namespace

ShortcutManager *ShortcutManager::GetInstance()
{
    static ShortcutManager *instance = new ShortcutManager;
    return instance;
}

ShortcutManager::ShortcutManager()
{
    for (const ShortcutKeyInfo &row : kShortcuts)
        m_shortcuts.append(row);
}

int ShortcutManager::GetShortcutId(int modifiers, int key) const
{
    for (const ShortcutKeyInfo &row : m_shortcuts) {
        if (!row.disabled && row.key == key && row.modifiers == modifiers)
            return row.id;
    }
    return 0;
}
