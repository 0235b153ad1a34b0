#pragma once

#include <Qt>

class CLabelThumb;
class CListItem;
class CTextLabel;
class CheckButton;
class QHBoxLayout;
class QLabel;
class QString;
class QWidget;

// The columns every row of the share lists starts with: a tick box, the
// item's icon and its name, which carry the entry id; and the columns after
// them, each a label that stretches.
class ShareRowStart
{
public:
    struct Parts
    {
        QHBoxLayout *box = nullptr;
        CheckButton *check = nullptr;
        CLabelThumb *icon = nullptr;
        CTextLabel *name = nullptr;
    };

    // Lays the start out in the row's new box and wires the tick box (and
    // the name, when a click on it opens the entry) to the list view.
    static Parts Build(CListItem *item, bool nameOpens);
    static QLabel *AddColumn(const Parts &parts, Qt::Alignment alignment = Qt::AlignCenter);
    // The folder an item came from or went to; a click goes to the view's
    // OnPositionClick.
    static CTextLabel *AddPositionColumn(CListItem *item, const Parts &parts, int width);
    // The entry id into the row, its tick box and name; the name takes its
    // third of what the row leaves beside its fixed columns.
    static void Bind(CListItem *item, const Parts &parts, const QString &id);
};
