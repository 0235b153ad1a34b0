#pragma once

#include "player/controls/CListItem.h"
#include "player/controls/CListView.h"

#include <QListWidgetItem>
#include <QStringList>

// The ids of the pooled rows the inner list marks as selected.
inline QStringList SelectedRows(const player::CListView &view)
{
    QStringList ids;
    for (const player::CListItem *row : view.Rows()) {
        if (row->Item()->isSelected())
            ids << row->GetId();
    }
    return ids;
}
