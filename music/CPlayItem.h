#pragma once

#include "player/controls/CListItem.h"

namespace player {
class CTextLabel;
}

namespace music {

class CLabelThumb;

// One row of the music play list: the number (or the playing mark) and the
// clickable track name.
class CPlayItem : public player::CListItem
{
    Q_OBJECT
public:
    CPlayItem(QListWidget *list, int width, int height);

    CLabelThumb *Number() const { return m_number; }
    player::CTextLabel *Name() const { return m_name; }

private:
    CLabelThumb *m_number = nullptr;
    player::CTextLabel *m_name = nullptr;
};

} // namespace music
