/*
 * Paints a VIP badge whose icon, name and colour come from one table indexed by level. SetLevel
 * stores the level and schedules a repaint; paintEvent then draws the band, the icon over its left
 * end and the name in the space that remains. The order matters, since the band reaches under the
 * icon.
 */
#include "UserVipLevel.h"

#include "client/core/DataCenter.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {
struct LevelLook
{
    const char *icon;
    const char *name;
    const char *color;
};

// By level 0 to 5; anything else looks like level 0.
constexpr LevelLook kLooks[] = {
    {"vip_not_icn", "普通会员", "#9ba0a4"},
    {"vip_tiyan_icn", "体验VIP", "#818790"},
    {"vip_month_icn", "月费VIP", "#8aa7c6"},
    {"vip_one_year_icn", "年费VIP", "#c88735"},
    {"vip_chaoji_icn", "超级VIP", "#7547be"},
    {"vip_forever_icn", "长期VIP", "#4e4f5a"},
};

const LevelLook &LookOf(int level)
{
    return level >= 0 && level <= 5 ? kLooks[level] : kLooks[0];
}

// From the lower left corner of the band's right end round to its top.
void AddRightEnd(QPainterPath *path, int w, int h, int r)
{
    // Qt counts arc angles anticlockwise from three o'clock, so 270 plus 90 rounds the bottom
    // corner and 0 plus 90 the top one, both with radius 1. The caller's closeSubpath draws the
    // top edge back to the start.
    path->lineTo(w - 2, h);
    path->arcTo(QRectF(w - 2, h - 2, 2, 2), 270, 90);
    path->lineTo(w, r);
    path->arcTo(QRectF(w - 2, 0, 2, 2), 0, 90);
}
} // namespace

UserVipLevel::UserVipLevel(QWidget *parent)
    : QLabel(parent)
{
    setFixedSize(70, 18);
}

void UserVipLevel::SetLevel(int level)
{
    if (level == m_level)
        return;
    m_level = level;
    update();
}

QString UserVipLevel::GetIconName(int level)
{
    return QString::fromLatin1(LookOf(level).icon);
}

QString UserVipLevel::GetLevelName(int level)
{
    return QString::fromUtf8(LookOf(level).name);
}

QColor UserVipLevel::GetLevelColor(int level)
{
    return QColor(QLatin1String(LookOf(level).color));
}

void UserVipLevel::paintEvent(QPaintEvent *)
{
    const int h = height();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    DrawBackground(&painter);

    QPixmap *icon = nullptr;
    DataCenter::GetInstance()->GetPixmap(GetIconName(m_level), &icon, false);
    // Without an icon the band and the name are still drawn.
    if (icon && !icon->isNull())
        painter.drawPixmap(QRect(0, 0, h, h), *icon);

    QFont font = QApplication::font();
    // Keeps the reduced size above zero and skips fonts sized in pixels, which report -1.
    if (font.pointSize() > 2)
        font.setPointSize(font.pointSize() - 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(h, 0, width() - h, h), Qt::AlignCenter, GetLevelName(m_level));
}

void UserVipLevel::DrawBackground(QPainter *painter)
{
    const int w = width();
    const int h = height();
    const int r = h / 2;
    QPainterPath path;
    // Only the left edge differs by level. With h 18 and r 9 it is upright at x 9, or for level 2
    // a point at (9, 9) between (18, 0) and (18, 18), or for level 1 a slant from (18, 0) to (0,
    // 18).
    switch (m_level) {
    case 0:
    case 3:
    case 4:
    case 5:
        path.moveTo(r, 0);
        path.lineTo(r, h);
        break;
    case 2:
        path.moveTo(h, 0);
        path.lineTo(r, r);
        path.lineTo(h, h);
        break;
    default:
        path.moveTo(h, 0);
        path.lineTo(0, h);
        break;
    }
    AddRightEnd(&path, w, h, r);
    path.closeSubpath();

    painter->save();
    painter->setClipPath(path);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(GetLevelColor(m_level), Qt::SolidPattern));
    painter->drawPath(path);
    painter->setClipping(false);
    painter->restore();
}
