#include "CRecycleItem.h"

#include "client/browser/CachedThumb.h"
#include "client/core/DataCenter.h"
#include "client/records/CFileNode.h"
#include "client/widgets/CCustomContainer.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/RowIcon.h"
#include "common/CheckButton.h"
#include "common/Logger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>

namespace {
// Room the row keeps beside the three flexible columns for the name column's share.
constexpr int kFixedColumns = 110;
constexpr int kPositionWidth = 200;

QString Extension(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QLabel *AddLabel(QHBoxLayout *box, QWidget *row, Qt::Alignment alignment)
{
    auto *label = new QLabel(row);
    label->setAlignment(alignment);
    box->addWidget(label, 1);
    return label;
}
} // namespace

CRecycleItem::CRecycleItem(QListWidget *list, int width, int height)
    : CListItem(list, width, height)
{}

void CRecycleItem::InitUi()
{
    QWidget *row = GetWidget();
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->addSpacerItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_check = new CheckButton(row);
    m_check->setFixedSize(14, 14);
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
    box->addWidget(m_name);
    m_position = new CTextLabel(row);
    m_position->ClearEditFlag();
    m_position->setFixedWidth(kPositionWidth);
    m_position->setAlignment(Qt::AlignCenter);
    m_position->setCursor(Qt::PointingHandCursor);
    box->addWidget(m_position);
    m_size = AddLabel(box, row, Qt::AlignRight | Qt::AlignVCenter);
    m_type = AddLabel(box, row, Qt::AlignCenter);
    m_time = AddLabel(box, row, Qt::AlignCenter);
    QObject *view = GetListItem()->listWidget()->parentWidget();
    if (!view)
        return;
    connect(m_check, SIGNAL(clicked()), view, SLOT(OnCheckClick()));
    connect(m_position, SIGNAL(clicked()), view, SLOT(OnPositionClick()));
}

void CRecycleItem::SetSelected(bool selected)
{
    m_check->SetChecked(selected);
    CListItem::SetSelected(selected);
}

void CRecycleItem::SetData(CNode *node)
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
    m_position->setFixedWidth(kPositionWidth);
    m_position->SetFullText(node->GetParentName());
    m_position->SetData(node->GetParentId());
    m_time->setText(node->GetUpdateTimeText());
    m_type->setText(node->GetTypeText());
    SetFileIcon(node, false);
}

void CRecycleItem::SetFileIcon(CNode *node, bool larger)
{
    QPixmap thumbnail;
    const QString name = IconName(node, &thumbnail);
    if (name.isEmpty()) {
        m_icon->setPixmap(thumbnail);
        return;
    }
    QPixmap *pixmap = nullptr;
    DataCenter::GetInstance()->GetPixmap(name, &pixmap, larger);
    if (pixmap && !pixmap->isNull())
        m_icon->setPixmap(*pixmap);
}

QString CRecycleItem::IconName(const CNode *node, QPixmap *thumbnail)
{
    if (node->GetType() == 0)
        return RowIcon::Name(node);
    const auto *file = dynamic_cast<const CFileNode *>(node);
    if (file && !file->GetThumbUrl().isEmpty()) {
        switch (CachedThumb::Load(node->GetId(), thumbnail)) {
        case CachedThumb::Refused:
            return QStringLiteral("weigui");
        case CachedThumb::Picture:
            return QString();
        case CachedThumb::Missing:
            // A later fill of the row shows what the worker fetched.
            CachedThumb::Fetch(
                node->GetId(), file->GetThumbUrl(), file->GetSha1(), node->GetPickCode());
            break;
        case CachedThumb::Unusable:
            break;
        }
    }
    const QString extension = Extension(node->GetName());
    if (file && node->IsVideo()) {
        const QString definition = RowIcon::DefinitionName(file->GetDefinition());
        return definition.isEmpty() ? extension : definition;
    }
    if (extension == QLatin1String("mp4"))
        Logger::GetInstance()->Write(LOG_INFO, "not video, but name contain mp4");
    return extension;
}
