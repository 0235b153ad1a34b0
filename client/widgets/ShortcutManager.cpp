/*
 * Holds a fixed table of key combinations and copies it into a list that serves both lookups and
 * the settings page. Init must run first, since both GetShortcutId and GetAt read only the copy.
 * Rows keep their table order, so the index given to GetAt is the row's position on the page, not
 * its command id.
 */
#include "ShortcutManager.h"

#include <QKeySequence>

namespace {
constexpr qint64 kNone = Qt::NoModifier;
constexpr qint64 kCtrl = Qt::ControlModifier;
constexpr qint64 kShift = Qt::ShiftModifier;
constexpr qint64 kAlt = Qt::AltModifier;

// Plain C strings keep the table constant data; Init makes the QStrings from them, reading the
// bytes as UTF-8.
struct Row
{
    // Not unique: two combinations may run one command, as Enter and Alt+Down both give 22.
    int id;
    // A Qt::Key value, or 0 in the rows that only document the mouse.
    int key;
    qint64 modifiers;
    const char *keyText;
    const char *description;
    bool disabled;
};

// In the order the settings page lists them. The two disabled rows only
// document selection with the mouse.
const Row kRows[] = {
    {1, Qt::Key_1, kCtrl, "Ctrl+1", "打开我的文件窗口", false},
    {2, Qt::Key_2, kCtrl, "Ctrl+2", "打开传输窗口", false},
    {3, Qt::Key_3, kCtrl, "Ctrl+3", "打开分享窗口", false},
    {4, Qt::Key_4, kCtrl, "Ctrl+4", "打开回收站窗口", false},
    {5, Qt::Key_U, kCtrl, "Ctrl+U", "打开上传窗口", false},
    {6, Qt::Key_D, kCtrl, "Ctrl+D", "打开下载窗口", false},
    {7, Qt::Key_J, kCtrl, "Ctrl+J", "打开接收窗口", false},
    {8, Qt::Key_L, kCtrl, "Ctrl+L", "打开云下载窗口", false},
    {10, Qt::Key_R, kCtrl, "Ctrl+R", "刷新当前窗口", false},
    {11, Qt::Key_Left, kCtrl, "Ctrl+←", "文件视图向左切换", false},
    {12, Qt::Key_Right, kCtrl, "Ctrl+→", "文件视图向右切换", false},
    {17, Qt::Key_A, kCtrl, "Ctrl+A", "全选", false},
    {18, Qt::Key_C, kCtrl, "Ctrl+C", "复制", false},
    {19, Qt::Key_V, kCtrl, "Ctrl+V", "粘贴", false},
    {20, Qt::Key_X, kCtrl, "Ctrl+X", "剪切", false},
    {21, Qt::Key_Delete, kNone, "Del", "删除", false},
    {22, Qt::Key_Return, kNone, "Enter", "打开", false},
    {22, Qt::Key_Down, kAlt, "Alt+↓", "打开", false},
    {23, Qt::Key_Up, kAlt, "Alt+↑", "回到上一级", false},
    {26, Qt::Key_Down, kNone, "↓", "下一个", false},
    {27, Qt::Key_Right, kNone, "→", "后一个", false},
    {24, Qt::Key_Up, kNone, "↑", "上一个", false},
    {25, Qt::Key_Left, kNone, "←", "前一个", false},
    {31, Qt::Key_Down, kShift, "Shift+↓", "向后连选", false},
    {29, Qt::Key_Right, kShift, "Shift+→", "向后连选", false},
    {30, Qt::Key_Up, kShift, "Shift+↑", "向前连选", false},
    {28, Qt::Key_Left, kShift, "Shift+←", "向前连选", false},
    {32, 0, kNone, "选择文件+Shift", "连选", true},
    {33, 0, kNone, "选择文件+Ctrl", "多选", true},
    // The key text is completed with the platform's name of the key.
    {14, Qt::Key_F, kCtrl, "Ctrl+", "文件查找", false},
    {35, Qt::Key_M, kAlt, "Alt+M", "文件移动", false},
    {13, Qt::Key_F2, kNone, "F2", "文件重命名", false},
    {13, Qt::Key_C, kAlt, "Alt+C", "文件重命名", false},
    {34, Qt::Key_S, kAlt, "Alt+S", "文件分享", false},
    {36, Qt::Key_D, kAlt, "Alt+D", "文件星标", false},
    {37, Qt::Key_I, kCtrl, "Ctrl+I", "文件属性", false},
    {15, Qt::Key_W, kCtrl | kShift, "Ctrl+Shift+W", "退出登录", false},
    {38, Qt::Key_H, kAlt, "Alt+H", "查看设置", false},
};
} // namespace

ShortcutManager *ShortcutManager::GetInstance()
{
    // Created on first use and never deleted, so the pointer stays valid until the program ends.
    static ShortcutManager *instance = new ShortcutManager;
    return instance;
}

void ShortcutManager::Init(QWidget *)
{
    for (const Row &row : kRows) {
        ShortcutKeyInfo info;
        info.id = row.id;
        info.key = row.key;
        info.modifiers = row.modifiers;
        info.keyText = QString::fromUtf8(row.keyText);
        info.description = QString::fromUtf8(row.description);
        info.disabled = row.disabled;
        // Goes by the key alone, so another row using Key_F would get the letter appended too. The
        // row's "Ctrl+" becomes "Ctrl+F".
        if (row.key == Qt::Key_F)
            info.keyText += QKeySequence(Qt::Key_F).toString(QKeySequence::NativeText);
        m_shortcuts.append(info);
    }
}

int ShortcutManager::GetShortcutId(int modifiers, int key) const
{
    for (const ShortcutKeyInfo &row : m_shortcuts) {
        // Modifiers must match in full: Ctrl+Shift+W gives 15, while Ctrl+W has no row and gives
        // 0. Without the disabled test, key 0 with no modifiers would match the first mouse row
        // and return 32.
        if (!row.disabled && row.key == key && row.modifiers == modifiers)
            return row.id;
    }
    // No row may use 0 as its id, since callers read it as no shortcut.
    return 0;
}

bool ShortcutManager::GetAt(int index, ShortcutKeyInfo &out) const
{
    if (index < 0 || index >= m_shortcuts.size())
        return false;
    out = m_shortcuts[index];
    return true;
}
