/*
 * Lays out and fills one row for a failed transfer element. InitUi creates the widgets and wires
 * them to the view, and must come before SetData or SetSelected. SetData then overwrites every
 * column, so a row can be bound to another node at any time. Clicks travel to the view, which
 * reads the id or the appeal data back from the widget that sent them.
 */
#include "CTransferDetailItem.h"

#include "TransferFailure.h"
#include "client/records/CNode.h"
#include "client/transfer/CUtility.h"
#include "client/widgets/CCustomContainer.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/RowIcon.h"
#include "common/widgets/CheckButton.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QListWidgetItem>

namespace {
const QString kGrey = QStringLiteral("color:#555555;");

QLabel *ColumnLabel(QWidget *row, int width, const QString &style)
{
    auto *label = new QLabel(row);
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}
} // namespace

CTransferDetailItem::CTransferDetailItem(QListWidget *list, int width, int height)
    : CListItem(list, width, height)
{}

void CTransferDetailItem::InitUi()
{
    QWidget *row = GetWidget();
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addSpacerItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_check = new CheckButton(row);
    m_check->setFixedSize(14, 14);
    box->addWidget(m_check);
    box->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    // Created without a parent: adding it to the layout below makes the row its owner.
    m_icon = new CLabelThumb;
    m_icon->setFixedSize(22, 22);
    m_icon->setScaledContents(true);
    m_icon->setAlignment(Qt::AlignCenter);
    box->addWidget(m_icon);
    m_name = new CTextLabel(row);
    m_name->setFixedSize(100, 20);
    m_name->setStyleSheet(kGrey);
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_name->ClearEditFlag();
    box->addWidget(m_name);
    m_path = new CTextLabel(row);
    m_path->setFixedSize(200, 20);
    m_path->setAlignment(Qt::AlignCenter);
    m_path->ClearEditFlag();
    box->addWidget(m_path);
    m_size = ColumnLabel(row, 100, kGrey);
    box->addWidget(m_size);
    m_loaded = ColumnLabel(row, 100, kGrey);
    box->addWidget(m_loaded);
    m_state = ColumnLabel(row, 180, QStringLiteral("color:#ff0000;"));
    box->addWidget(m_state);
    m_operation = new CTextLabel(row);
    m_operation->setFixedWidth(100);
    m_operation->setAlignment(Qt::AlignCenter);
    box->addWidget(m_operation);
    // Takes the leftover width, so the columns keep their places. They and the spacers need 15 +
    // 14 + 10 + 22 + 100 + 200 + 100 + 100 + 180 + 100 = 841 pixels.
    box->addStretch();
    ConnectToView();
}

// Called last in InitUi because both senders must exist by then. The slots are found by name at
// run time, so the list's parent has to declare them under these names.
void CTransferDetailItem::ConnectToView()
{
    QObject *view = GetListItem()->listWidget()->parentWidget();
    if (!view)
        return;
    connect(m_check, SIGNAL(clicked()), view, SLOT(OnCheckClick()));
    connect(m_operation, SIGNAL(clicked()), view, SLOT(OnOperatorClick()));
}

void CTransferDetailItem::SetData(CNode *node)
{
    const QString id = node->GetId();
    m_check->SetData(id);
    GetListItem()->setData(Qt::UserRole, id);
    m_name->SetData(id);
    m_name->SetRowText(node->GetName());
    // For the nodes that CTransferDetailView builds, the parent id holds the element's path and
    // the total size below holds the bytes already loaded.
    m_path->SetRowText(node->GetParentId());
    m_size->setText(node->GetSizeText());
    m_loaded->setText(CUtility::FormatSize(node->GetTotalSize()));
    const TransferFailure failure(node->GetFailInfo());
    m_state->setText(failure.RowText());
    const QString appeal = failure.AppealData();
    // Text and data are set even when there is nothing to appeal; otherwise a reused row would
    // keep the previous item's "申诉". With empty data a click on the cell opens nothing, because
    // the view gets an empty address.
    m_operation->SetRowText(appeal.isEmpty() ? QString() : QStringLiteral("申诉"));
    m_operation->SetData(appeal);
    SetFileIcon(node, false);
}

void CTransferDetailItem::SetFileIcon(CNode *node, bool larger)
{
    RowIcon::Apply(m_icon, node, larger);
}

void CTransferDetailItem::SetSelected(bool selected)
{
    // Keeps the tick in step with the selection, also when the selection was changed by something
    // other than the box.
    m_check->SetChecked(selected);
    CListItem::SetSelected(selected);
}
