#pragma once

#include "ShortcutKeyInfo.h"

#include <QObject>
#include <QVector>

class QWidget;

// The program's fixed keyboard shortcuts: maps a key press to the command id
// the pages act on, and lists the table for the settings page. Empty until
// the main window calls Init. GUI thread only.
class ShortcutManager : public QObject
{
    Q_OBJECT
public:
    static ShortcutManager *GetInstance();

    // Appends the table; a second call appends it again. The widget is not used.
    void Init(QWidget *owner);
    // The first enabled row whose key and modifiers equal these exactly; 0 for none.
    int GetShortcutId(int modifiers, int key) const;
    int GetCount() const { return m_shortcuts.size(); }
    // False, and out untouched, for an index outside the table.
    bool GetAt(int index, ShortcutKeyInfo &out) const;

private:
    ShortcutManager() = default;

    QVector<ShortcutKeyInfo> m_shortcuts;
};
