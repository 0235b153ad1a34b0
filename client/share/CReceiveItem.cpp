#include "CReceiveItem.h"

#include "ShareStateText.h"
#include "client/records/CNode.h"
#include "client/widgets/CCustomContainer.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/RowIcon.h"
#include "common/CheckButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>

namespace {
// Room the row keeps beside the flexible columns for the name column's share.
constexpr int kFixedColumns = 110;

QLabel *AddLabel(QHBoxLayout *box, QWidget *row)
{
    auto *label = new QLabel(row);
    label->setAlignment(Qt::AlignCenter);
    box->addWidget(label, 1);
    return label;
}
} // namespace

CReceiveItem::CReceiveItem(QListWidget *list, int width, int height)
    : CListItem(list, width, height)
{}

void CReceiveItem::InitUi()
{
    QWidget *row = GetWidget();
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->addSpacerItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_check = new CheckButton(row);
    m_check->setFixedSize(14, 14);
    m_check->SetChecked(false);
    box->addWidget(m_check);
    box->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_icon = new CLabelThumb;
    m_icon->setParent(row);
    m_icon->setFixedSize(22, 22);
    m_icon->setScaledContents(true);
    box->addWidget(m_icon);
    m_name = new CTextLabel(row);
    m_name->ClearEditFlag();
    m_name->setFixedHeight(20);
    m_name->setCursor(Qt::PointingHandCursor);
    box->addWidget(m_name);
    m_state = AddLabel(box, row);
    m_size = AddLabel(box, row);
    m_time = AddLabel(box, row);
    m_position = new CTextLabel(row);
    m_position->ClearEditFlag();
    m_position->setFixedWidth(kPositionWidth);
    m_position->setAlignment(Qt::AlignCenter);
    m_position->setCursor(Qt::PointingHandCursor);
    box->addWidget(m_position);
    QObject *view = GetListItem()->listWidget()->parentWidget();
    if (!view)
        return;
    connect(m_check, SIGNAL(clicked()), view, SLOT(OnCheckClick()));
    connect(m_name, SIGNAL(clicked()), view, SLOT(OnNameClick()));
    connect(m_position, SIGNAL(clicked()), view, SLOT(OnPositionClick()));
}

void CReceiveItem::SetSelected(bool selected)
{
    m_check->SetChecked(selected);
    CListItem::SetSelected(selected);
}

void CReceiveItem::SetData(CNode *node)
{
    const int width = GetListItem()->listWidget()->width();
    m_name->setFixedWidth(qMax(0, (width - kFixedColumns) / 3));
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QString id = node->GetId();
    GetListItem()->setData(Qt::UserRole, id);
    m_name->SetData(id);
    m_check->SetData(id);
    m_name->SetFullText(node->GetName());
    m_size->setText(node->GetSizeText());
    m_time->setText(node->GetUpdateTimeText());
    m_position->SetFullText(node->GetParentName());
    m_position->SetData(node->GetParentId());
    m_state->setText(ShareStateText(false, node->GetShareState()));
    RowIcon::Apply(m_icon, node, false);
}
