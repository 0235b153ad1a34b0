/*
 * Builds a row of the received records once in InitUi and refills it for each node in SetData,
 * which needs the controls that InitUi made.
 */
#include "CReceiveItem.h"

#include "ShareRowStart.h"
#include "ShareStateText.h"
#include "client/records/CNode.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/RowIcon.h"
#include "common/widgets/CheckButton.h"

#include <QLabel>

CReceiveItem::CReceiveItem(QListWidget *list, int width, int height)
    : CListItem(list, width, height)
{}

void CReceiveItem::InitUi()
{
    m_row = ShareRowStart::Build(this, true);
    m_state = ShareRowStart::AddColumn(m_row);
    m_size = ShareRowStart::AddColumn(m_row);
    m_time = ShareRowStart::AddColumn(m_row);
    m_position = ShareRowStart::AddPositionColumn(this, m_row, kPositionWidth);
}

void CReceiveItem::SetSelected(bool selected)
{
    // The tick box and the base class must change together, or the row would show a state that
    // differs from its selection.
    m_row.check->SetChecked(selected);
    CListItem::SetSelected(selected);
}

// The node must not be null; it is read without a check.
void CReceiveItem::SetData(CNode *node)
{
    ShareRowStart::Bind(this, m_row, node->GetId());
    m_row.name->SetRowText(node->GetName());
    m_size->setText(node->GetSizeText());
    m_time->setText(node->GetUpdateTimeText());
    m_position->SetRowText(node->GetParentName());
    // CReceiveView::OnPositionClick reads this id back from the label to open the folder.
    m_position->SetData(node->GetParentId());
    m_state->setText(ShareStateText(false, node->GetShareState()));
    RowIcon::Apply(m_row.icon, node, false);
}
