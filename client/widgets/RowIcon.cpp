/*
 * Turns a cloud item into an icon name and puts the matching image on a label. Name tests the
 * item's type first, then a video's definition, and last the extension, so a folder called "a.mp4"
 * still gets a folder icon.
 */
#include "RowIcon.h"

#include "client/core/DataCenter.h"
#include "client/records/CFileNode.h"
#include "client/records/CNode.h"

#include <QLabel>

namespace {
QString NameSuffix(const QString &name)
{
    // "a.tar.gz" gives "gz"; a name without a dot, or ending in one, gives an empty suffix.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}
} // namespace

QString RowIcon::Name(const CNode *node)
{
    if (node->GetType() == 0)
        return node->GetPrivate() != 0 ? QStringLiteral("folder_invisible")
                                       : QStringLiteral("folder");
    if (node->GetType() == 2)
        return QStringLiteral("multi_files");
    const auto *file = dynamic_cast<const CFileNode *>(node);
    if (file && node->IsVideo()) {
        // A definition outside the known values falls back to the name's suffix, without trying
        // GetFileExt().
        const QString definition = DefinitionName(file->GetDefinition());
        return definition.isEmpty() ? NameSuffix(node->GetName()) : definition;
    }
    const QString key = node->GetFileExt();
    return key.isEmpty() ? NameSuffix(node->GetName()) : key;
}

QString RowIcon::DefinitionName(int definition)
{
    switch (definition) {
    case 1:
        return QStringLiteral("biaoqing");
    case 2:
        return QStringLiteral("gaoqing");
    case 3:
        return QStringLiteral("chaoqing");
    case 4:
        return QStringLiteral("1080P");
    case 5:
        return QStringLiteral("4K");
    case 100:
        return QStringLiteral("yuanhua");
    default:
        return QString();
    }
}

void RowIcon::Apply(QLabel *label, const CNode *node, bool larger)
{
    QPixmap *pixmap = nullptr;
    DataCenter::GetInstance()->GetPixmap(Name(node), &pixmap, larger);
    // A null pixmap is skipped because setting it would wipe the label's present content.
    if (pixmap && !pixmap->isNull())
        label->setPixmap(*pixmap);
}
