/*
 * Builds and refills one row of an archive listing. InitUi creates the controls and connects their
 * clicks to the widget that holds the list; SetData then binds the row to an entry and can be
 * called again for another one. InitUi must run first, because SetData and SetSelected use the
 * control pointers without checking them.
 */
#include "CNetPackageExtractItem.h"

#include "client/records/CNode.h"
#include "client/widgets/CCustomContainer.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/RowIcon.h"
#include "common/widgets/CheckButton.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QListWidgetItem>

CNetPackageExtractItem::CNetPackageExtractItem(QListWidget *list, int width, int height)
    : CListItem(list, width, height)
{}

void CNetPackageExtractItem::InitUi()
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
    m_icon->setAlignment(Qt::AlignCenter);
    box->addWidget(m_icon);
    m_name = new CTextLabel(row);
    m_name->ClearEditFlag();
    m_name->setFixedHeight(20);
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box->addWidget(m_name, 1);
    // The list's parent must have the slots OnCheckClick and OnNameClick, as string-based
    // connections are resolved at run time. Without a parent the row is still built, but its
    // clicks stay unconnected.
    QObject *view = GetListItem()->listWidget()->parentWidget();
    if (!view)
        return;
    connect(m_check, SIGNAL(clicked()), view, SLOT(OnCheckClick()));
    connect(m_name, SIGNAL(clicked()), view, SLOT(OnNameClick()));
}

void CNetPackageExtractItem::SetSelected(bool selected)
{
    m_check->SetChecked(selected);
    CListItem::SetSelected(selected);
}

void CNetPackageExtractItem::SetData(CNode *node)
{
    if (!node)
        return;
    // The fixed parts before the name take 15 + 14 + 10 + 22 = 61 pixels of the 80. A list 400
    // wide gives a name of 320, and one narrower than 80 gives 0 instead of a negative width.
    m_name->setFixedWidth(qMax(0, GetListItem()->listWidget()->width() - 80));
    const QString id = node->GetId();
    GetListItem()->setData(Qt::UserRole, id);
    m_name->SetData(id);
    m_check->SetData(id);
    m_name->SetRowText(node->GetName());
    SetFileIcon(node, false);
}

void CNetPackageExtractItem::SetFileIcon(CNode *node, bool larger)
{
    RowIcon::Apply(m_icon, node, larger);
}
