/*
 * Lays out one row of a share list from left to right and ties its clickable parts to the list's
 * parent widget. Build makes the box and the leading widgets, the column helpers append to that
 * box in call order, and Bind then sizes the name and stores the entry id. The item must already
 * sit in a QListWidget, because Build, AddPositionColumn and Bind go through listWidget() without
 * a null check.
 */
#include "ShareRowStart.h"

#include "client/widgets/CCustomContainer.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CListItem.h"
#include "client/widgets/CTextLabel.h"
#include "common/widgets/CheckButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>

namespace {
// Room the row keeps beside the flexible columns for the name column's share.
constexpr int kFixedColumns = 110;
} // namespace

ShareRowStart::Parts ShareRowStart::Build(CListItem *item, bool nameOpens)
{
    QWidget *row = item->GetWidget();
    Parts parts;
    parts.box = new QHBoxLayout(row);
    parts.box->setContentsMargins(0, 0, 0, 0);
    parts.box->addSpacerItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    parts.check = new CheckButton(row);
    parts.check->setFixedSize(14, 14);
    parts.check->SetChecked(false);
    parts.box->addWidget(parts.check);
    parts.box->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    parts.icon = new CLabelThumb;
    parts.icon->setParent(row);
    parts.icon->setFixedSize(22, 22);
    parts.icon->setScaledContents(true);
    parts.box->addWidget(parts.icon);
    parts.name = new CTextLabel(row);
    parts.name->ClearEditFlag();
    parts.name->setFixedHeight(20);
    if (nameOpens)
        parts.name->setCursor(Qt::PointingHandCursor);
    parts.box->addWidget(parts.name);
    // The slots belong to the list widget's parent, not to the list itself. They are connected by
    // string, so a view without a matching slot compiles and gives a warning at run time. With no
    // parent the row is still complete but its clicks go nowhere.
    QObject *view = item->GetListItem()->listWidget()->parentWidget();
    if (!view)
        return parts;
    QObject::connect(parts.check, SIGNAL(clicked()), view, SLOT(OnCheckClick()));
    if (nameOpens)
        QObject::connect(parts.name, SIGNAL(clicked()), view, SLOT(OnNameClick()));
    return parts;
}

QLabel *ShareRowStart::AddColumn(const Parts &parts, Qt::Alignment alignment)
{
    auto *label = new QLabel(parts.box->parentWidget());
    label->setAlignment(alignment);
    // Stretch 1 makes these labels share evenly the width left over by the fixed-width parts.
    parts.box->addWidget(label, 1);
    return label;
}

CTextLabel *ShareRowStart::AddPositionColumn(CListItem *item, const Parts &parts, int width)
{
    auto *position = new CTextLabel(item->GetWidget());
    position->ClearEditFlag();
    position->setFixedWidth(width);
    position->setAlignment(Qt::AlignCenter);
    position->setCursor(Qt::PointingHandCursor);
    parts.box->addWidget(position);
    if (QObject *view = item->GetListItem()->listWidget()->parentWidget())
        QObject::connect(position, SIGNAL(clicked()), view, SLOT(OnPositionClick()));
    return position;
}

void ShareRowStart::Bind(CListItem *item, const Parts &parts, const QString &id)
{
    const int width = item->GetListItem()->listWidget()->width();
    // A list 740 wide gives the name (740 - 110) / 3 = 210; below 110 the result would turn
    // negative, so it is held at 0.
    parts.name->setFixedWidth(qMax(0, (width - kFixedColumns) / 3));
    parts.name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The same id goes into the item, the name and the tick box, so a click handler can identify
    // the entry from whichever of them it has.
    item->GetListItem()->setData(Qt::UserRole, id);
    parts.name->SetData(id);
    parts.check->SetData(id);
}
