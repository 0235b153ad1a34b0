/*
 * Turns a share entry into one row of the share list. CreateWidgets builds the common row start
 * and appends the text columns, SetData rewrites them from an entry, and SetSelected keeps the
 * tick box in step with the selection held by the base class. The widget pointers are set in
 * CreateWidgets, so it has to run before the other two.
 */
#include "CShareItem.h"

#include "ShareRowStart.h"
#include "ShareStateText.h"
#include "client/records/CNode.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/RowIcon.h"
#include "client/widgets/TextMeasures.h"
#include "common/widgets/CheckButton.h"

#include <QLabel>

CShareItem::CShareItem(QListWidget *list, int width, int height)
    : CListItem(list, width, height)
{}

void CShareItem::CreateWidgets()
{
    // AddColumn extends the parts that Build returns, so Build comes first.
    m_row = ShareRowStart::Build(this, true);
    m_state = ShareRowStart::AddColumn(m_row);
    m_validTime = ShareRowStart::AddColumn(m_row);
    m_shareTime = ShareRowStart::AddColumn(m_row);
    m_size = ShareRowStart::AddColumn(m_row);
    m_receiveCount = ShareRowStart::AddColumn(m_row);
    for (QLabel *time : {m_validTime, m_shareTime})
        time->setMinimumWidth(GetDateTextWidth());
}

void CShareItem::SetSelected(bool selected)
{
    m_row.check->SetChecked(selected);
    CListItem::SetSelected(selected);
}

void CShareItem::SetData(CNode *node)
{
    ShareRowStart::Bind(this, m_row, node->GetId());
    m_row.name->SetRowText(node->GetName());
    // The pick code of a share entry is its access code.
    m_row.name->SetLockIcon(!node->GetPickCode().isEmpty(), 0);
    m_size->setText(node->GetSizeText());
    m_validTime->setText(node->GetShareExpireText());
    m_shareTime->setText(node->GetUpdateTimeText());
    int expireTime = 0;
    QString autoRenewal;
    QString duration;
    int state = 0;
    QString receiveCount;
    QString url;
    bool violation = false;
    bool canAppeal = false;
    // The call fills eight values at once; the row shows just the receive count, the state and the
    // violation flag.
    node->GetShareInfo(
        &expireTime, &autoRenewal, &duration, &state, &receiveCount, &url, &violation, &canAppeal);
    m_receiveCount->setText(receiveCount);
    // Text and colour are derived from the same two values; change both calls together.
    m_state->setText(ShareStateText(violation, state));
    m_state->setStyleSheet(QStringLiteral("color:%1;").arg(ShareStateColor(violation, state)));
    RowIcon::Apply(m_row.icon, node, false);
}
