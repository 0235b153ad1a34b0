/*
 * Lays out one list row from left to right: the number, the track name and an empty label at the
 * end. The row sets no text itself; the list view fills it through the two accessors.
 */
#include "CPlayItem.h"

#include "CLabelThumb.h"
#include "player/controls/CTextLabel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace music {

CPlayItem::CPlayItem(QListWidget *list, int width, int height)
    : CListItem(list, width, height)
{
    auto *layout = new QHBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacerItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_number = new CLabelThumb(Widget());
    m_number->setFixedSize(32, 16);
    layout->addWidget(m_number);
    layout->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_name = new player::CTextLabel(Widget());
    m_name->SetTextColors(QStringLiteral("#555555"), QStringLiteral("#2777f8"));
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_name);
    // The fixed parts take 15 + 32 + 10 + 100 = 157 pixels, within the 200 the list view keeps
    // free beside the name.
    auto *rest = new QLabel(Widget());
    rest->setFixedWidth(100);
    rest->setAlignment(Qt::AlignCenter);
    layout->addWidget(rest, 1);
    Widget()->setStyleSheet(QStringLiteral("background-color:transparent; border:none;"));
}

} // namespace music
