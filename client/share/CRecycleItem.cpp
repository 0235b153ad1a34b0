/*
 * Fills a row of the recycle bin and chooses its picture. InitUi builds the controls once, and
 * SetData rebinds them to a node and ends in SetFileIcon. That method asks IconName for either an
 * icon name, which DataCenter turns into a pixmap, or a cached thumbnail that it draws directly.
 */
#include "CRecycleItem.h"

#include "ShareRowStart.h"
#include "client/browser/CachedThumb.h"
#include "client/core/DataCenter.h"
#include "client/records/CFileNode.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/RowIcon.h"
#include "common/Logger.h"
#include "common/widgets/CheckButton.h"

#include <QLabel>

namespace {
constexpr int kPositionWidth = 200;

// Returns the text after the last dot with its case kept: "a.tar.gz" gives "gz" and "A.MP4" gives
// "MP4". A name without a dot gives an empty string.
QString Extension(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}
} // namespace

CRecycleItem::CRecycleItem(QListWidget *list, int width, int height)
    : CListItem(list, width, height)
{}

void CRecycleItem::InitUi()
{
    m_row = ShareRowStart::Build(this, false);
    m_position = ShareRowStart::AddPositionColumn(this, m_row, kPositionWidth);
    m_size = ShareRowStart::AddColumn(m_row, Qt::AlignRight | Qt::AlignVCenter);
    m_type = ShareRowStart::AddColumn(m_row);
    m_time = ShareRowStart::AddColumn(m_row);
}

void CRecycleItem::SetSelected(bool selected)
{
    // Keeps the tick box in step with the selection state of the base class.
    m_row.check->SetChecked(selected);
    CListItem::SetSelected(selected);
}

void CRecycleItem::SetData(CNode *node)
{
    ShareRowStart::Bind(this, m_row, node->GetId());
    m_row.name->SetRowText(node->GetName());
    m_size->setText(node->GetSizeText());
    m_position->setFixedWidth(kPositionWidth);
    m_position->SetRowText(node->GetParentName());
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
        m_row.icon->setPixmap(thumbnail);
        return;
    }
    QPixmap *pixmap = nullptr;
    DataCenter::GetInstance()->GetPixmap(name, &pixmap, larger);
    if (pixmap && !pixmap->isNull())
        m_row.icon->setPixmap(*pixmap);
}

// Tries the sources in order: the folder icon, the cached thumbnail, the definition icon of a
// video and last the file extension.
QString CRecycleItem::IconName(const CNode *node, QPixmap *thumbnail)
{
    if (node->GetType() == 0)
        return RowIcon::Name(node);
    // The cast gives null for a node that is no CFileNode; such a node skips both the thumbnail
    // and the video step.
    const auto *file = dynamic_cast<const CFileNode *>(node);
    if (file && !file->GetThumbUrl().isEmpty()) {
        // Refused and Picture end the search here. Missing starts a fetch and, like Unusable, goes
        // on to a named icon, so the row has something to show in the meantime.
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
    // A video whose definition has no icon name falls back to its extension, so "clip.mp4" then
    // gives "mp4".
    if (file && node->IsVideo()) {
        const QString definition = RowIcon::DefinitionName(file->GetDefinition());
        return definition.isEmpty() ? extension : definition;
    }
    // Only logged: the extension is still returned as the icon name.
    if (extension == QLatin1String("mp4"))
        Logger::GetInstance()->Write(LOG_INFO, "not video, but name contain mp4");
    return extension;
}
