/*
 * Builds a file row's widgets once and rebinds them to a CNode as often as needed. The constructor
 * creates no widgets, so BuildRow must run before SetData or SetSelected, which use the pointers
 * unchecked. Clicks on the tick box go to the widget that holds the list.
 */
#include "CTorrentDetailItem.h"

#include "client/records/CNode.h"
#include "client/widgets/CCustomContainer.h"
#include "client/widgets/CTextLabel.h"
#include "common/widgets/CheckButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>

CTorrentDetailItem::CTorrentDetailItem(QListWidget *list, int width, int height)
    : CListItem(list, width, height)
{}

void CTorrentDetailItem::BuildRow()
{
    QWidget *row = GetWidget();
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->addSpacerItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_check = new CheckButton(row);
    m_check->setFixedSize(14, 14);
    box->addWidget(m_check);
    box->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_path = new CTextLabel(row);
    m_path->setFixedHeight(20);
    m_path->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_path->ClearEditFlag();
    // The path is the one column with a stretch factor, so it takes the width the others leave.
    box->addWidget(m_path, 1);
    m_size = new QLabel(row);
    m_size->setAlignment(Qt::AlignCenter);
    m_size->setMinimumWidth(100);
    box->addWidget(m_size, 0);
    box->addSpacerItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    // The slot is looked up by name at run time, so the list's parent must declare OnCheckClick()
    // as a slot. A list without a parent leaves the tick box unconnected.
    if (QObject *list = GetListItem()->listWidget()->parentWidget())
        connect(m_check, SIGNAL(clicked()), list, SLOT(OnCheckClick()));
}

void CTorrentDetailItem::SetData(CNode *file)
{
    const QString id = file->GetId();
    m_path->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The id is also kept on the list item, where it can be read without going through the row's
    // widgets.
    GetListItem()->setData(Qt::UserRole, id);
    m_path->SetRowText(file->GetName());
    m_path->SetData(id);
    m_check->SetData(id);
    m_size->setText(file->GetSizeText());
}

void CTorrentDetailItem::SetSelected(bool selected)
{
    m_check->SetChecked(selected);
    CListItem::SetSelected(selected);
}
