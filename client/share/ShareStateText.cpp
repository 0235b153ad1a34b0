/*
 * Maps numeric share states to display text, colours and yes/no rules through independent switches
 * with no shared table. A new state code therefore has to be added to each function that should
 * know it, or it falls to that function's default.
 */
#include "ShareStateText.h"

namespace {
const char *const kRed = "#FF4823";
const char *const kDark = "#1A2734";
} // namespace

// The violation flag is tested first, so a share in state 1 that is flagged reads as a violation
// and not as normal. An unknown state gives an empty string.
QString ShareStateText(bool violation, int state)
{
    if (violation)
        return QStringLiteral("违规");
    switch (state) {
    case 0:
    case 8:
        return QStringLiteral("审核中");
    case 1:
        return QStringLiteral("正常");
    case 2:
    case 3:
    case 6:
    case 10:
    case 11:
        return QStringLiteral("审核失败");
    case 4:
        return QStringLiteral("已取消");
    case 5:
        return QStringLiteral("已删除");
    case 7:
        return QStringLiteral("已过期");
    case 9:
        return QStringLiteral("快照失败");
    default:
        return QString();
    }
}

// Follows the same precedence as ShareStateText; states without a case of their own, such as 4, 5
// and 7, get the dark colour.
QString ShareStateColor(bool violation, int state)
{
    if (violation)
        return QLatin1String(kRed);
    switch (state) {
    case 0:
        return QStringLiteral("#2777F8");
    case 1:
        return QStringLiteral("#00B2CC");
    case 2:
    case 3:
    case 6:
    case 9:
    case 10:
    case 11:
        return QLatin1String(kRed);
    default:
        return QLatin1String(kDark);
    }
}

bool IsRenewableState(int state)
{
    return state == 0 || state == 1 || state == 7 || state == 8;
}

bool IsFailedShareState(int state)
{
    switch (state) {
    case 2:
    case 3:
    case 6:
    case 9:
    case 10:
    case 11:
        return true;
    default:
        return false;
    }
}

// The class is preset to 3 and changed just by the cases that differ: state 4 keeps 3, while state
// 9 sets 2. displayClass is written unconditionally and must not be null.
QString ReceivedShareStateText(int state, int *displayClass)
{
    *displayClass = 3;
    switch (state) {
    case 0:
        *displayClass = 1;
        return QStringLiteral("审核中");
    case 1:
        *displayClass = 0;
        return QStringLiteral("已分享");
    case 2:
    case 3:
    case 6:
    case 11:
        return QStringLiteral("审核失败");
    case 4:
        return QStringLiteral("已取消");
    case 5:
        return QStringLiteral("已删除");
    case 7:
        return QStringLiteral("已过期");
    case 8:
        *displayClass = 1;
        return QStringLiteral("正在生成");
    case 9:
        *displayClass = 2;
        return QStringLiteral("分享失败");
    default:
        return QStringLiteral("已分享");
    }
}
