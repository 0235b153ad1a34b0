#pragma once

#include "ShortcutKeyInfo.h"

#include <QObject>
#include <QVector>

// The program's fixed keyboard shortcuts: maps a key press to the command id
// the pages act on. GUI thread only.
class ShortcutManager : public QObject
{
    Q_OBJECT
public:
    static ShortcutManager *GetInstance();

    // The first enabled row whose key and modifiers equal these exactly; 0 for none.
    int GetShortcutId(int modifiers, int key) const;

private:
    ShortcutManager();

    QVector<ShortcutKeyInfo> m_shortcuts;
};
