/*
 * Builds the widgets of one row or grid cell and fills them later from a CNode. The constructor
 * picks the layout once; a grid cell has no tick box and no size label, so Bind and SetSelected
 * test those pointers before use. Bind overwrites the icon, ids and texts of an earlier entry, so
 * the same item can show another one.
 */
#include "SampleListItem.h"

#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/widgets/CCustomContainer.h"
#include "client/widgets/CTextLabel.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/WidgetHooks.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

SampleListItem::SampleListItem(QListWidget *list, int width, int height, bool grid)
    : CListItem(list, width, height)
    , m_grid(grid)
    , m_icon(new QLabel(GetWidget()))
    , m_name(new CTextLabel(GetWidget()))
{
    m_icon->setScaledContents(true);
    if (grid)
        BuildGridCell();
    else
        BuildListRow();
}

void SampleListItem::BuildListRow()
{
    m_check = new CheckButton(GetWidget());
    m_check->setFixedSize(13, 13);
    // The box starts hidden; SetSelected shows it together with the tick.
    m_check->SetBoxVisible(false);
    GetWidget()->SetCheckButton(m_check);
    m_icon->setFixedSize(24, 24);
    m_size = new QLabel(GetWidget());
    m_size->setFixedWidth(90);
    m_size->setStyleSheet(QStringLiteral("color:#999999;"));
    auto *layout = new QHBoxLayout(GetWidget());
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(10);
    layout->addWidget(m_check);
    layout->addWidget(m_icon);
    // Stretch 1 gives the name all spare width, as the other three widgets have fixed widths.
    layout->addWidget(m_name, 1);
    layout->addWidget(m_size);
    // The list's shared row slots, as the rows of every list use them.
    QObject *view = GetListItem()->listWidget()->parentWidget();
    // These connections are resolved by name at run time: a renamed slot still compiles and only
    // logs a warning. The item must already be in its list, because listWidget() is null
    // otherwise.
    connect(m_check, SIGNAL(clicked()), view, SLOT(OnCheckClick()));
    connect(m_name, SIGNAL(clicked()), view, SLOT(OnNameClick()));
    connect(m_name, SIGNAL(pressed()), view, SLOT(OnNamePressed()));
}

void SampleListItem::BuildGridCell()
{
    GetWidget()->SetHoverBorder(true);
    m_icon->setFixedSize(64, 64);
    m_name->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(GetWidget());
    layout->setContentsMargins(6, 10, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_name);
}

void SampleListItem::Bind(CNode *entry)
{
    const bool folder = dynamic_cast<CDirNode *>(entry) != nullptr;
    // The fixed word keeps a folder called "a.txt" from getting a text file's icon. For files only
    // the last suffix counts: "a.tar.gz" gives "gz".
    const QString icon = folder ? QStringLiteral("folder") : QFileInfo(entry->GetName()).suffix();
    m_icon->setPixmap(WidgetHooks::Image(DataCenter::FoldIconName(icon)));
    m_name->SetData(entry->GetId());
    if (m_check)
        m_check->SetData(entry->GetId());
    m_name->SetFullText(entry->GetName());
    if (m_size)
        m_size->setText(folder ? QStringLiteral("-") : entry->GetSizeText());
}

void SampleListItem::SetSelected(bool selected)
{
    if (m_check) {
        m_check->SetChecked(selected);
        m_check->SetBoxVisible(selected);
    }
    // In a grid cell, which has no tick box, this call is the whole effect.
    CListItem::SetSelected(selected);
}
