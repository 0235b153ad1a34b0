/*
 * Builds a list row in the layout chosen at construction and refills it from a CNode whenever
 * UpdateData is called. The constructor makes the thumb, name and check box, lets one Build method
 * arrange them, and connects them to the view around the list. UpdateData picks the Fill method of
 * the same layout, which relies on widgets that only its own builder makes, so the layout stays
 * fixed for the row's life. Each fill ends with the icon, taken from the system, the thumbnail
 * cache or a named picture, and with the check box state.
 */
#include "CFileItem.h"

#include "CachedThumb.h"
#include "FileRowHost.h"
#include "client/core/DataCenter.h"
#include "client/records/CFileNode.h"
#include "client/records/LabelInfo.h"
#include "client/transfer/CUtility.h"
#include "client/widgets/CCustomContainer.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/RowIcon.h"
#include "client/widgets/TextMeasures.h"
#include "common/Logger.h"
#include "common/widgets/CheckButton.h"
#include "platform/widgets/SystemFileIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
const QString kFolderType = QStringLiteral("文件夹");
// Handed to CachedThumb::Fetch for a folder, in the place where a file's SHA-1 goes.
const QString kFolderThumbHash = QStringLiteral("DIRTHUMB");
const QString kArrow = QStringLiteral(":/img/icon3X/arrow@3x.png");
const QString kTipStyle
    = QStringLiteral(" QToolTip{color:#555555;background-color:#ffffff;border:0px;}");

// Takes what follows the last dot: "a.tar.gz" gives "gz", while "README" and "name." give an empty
// string. Case is kept, so "A.MP4" gives "MP4".
QString Suffix(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// The private state is tested first, so a private folder shows folder_invisible even if it bears
// one of the special names. Those names must match exactly; where the folder lies plays no part.
QString FolderIcon(const CNode *node)
{
    if (node->GetPrivate() != 0)
        return QStringLiteral("folder_invisible");
    const QString name = node->GetName();
    if (name == QStringLiteral("手机相册"))
        return QStringLiteral("folder_photo");
    if (name == QStringLiteral("云下载"))
        return QStringLiteral("folder_offline");
    if (name == QStringLiteral("我的接收"))
        return QStringLiteral("folder_receive");
    return QStringLiteral("folder");
}

QPixmap Picture(const QString &name, bool large)
{
    QPixmap *pixmap = nullptr;
    DataCenter::GetInstance()->GetPixmap(name, &pixmap, large);
    // A name without a picture gives a null QPixmap, which SetIcon tests before it draws.
    return pixmap ? *pixmap : QPixmap();
}

QLabel *TextLabel(QWidget *row, Qt::Alignment alignment)
{
    auto *label = new QLabel(row);
    label->setAlignment(alignment);
    return label;
}
} // namespace

CFileItem::CFileItem(QListWidget *list, int width, int height, int layout)
    : CListItem(list, width, height)
    , m_layout(layout)
{
    QWidget *row = GetWidget();
    m_thumb = new CLabelThumb;
    m_name = new CTextLabel(row);
    m_check = new CheckButton(row);
    if (layout == 1)
        BuildThumbTile(row);
    else if (layout == 2)
        BuildCompactRow(row);
    else
        BuildDetailRow(row);
    // The thumb is made without a parent and gets one when the builder calls setLayout on the row.
    // This catches a thumb that still has none, as a parentless widget would be a window of its
    // own.
    if (!m_thumb->parent())
        m_thumb->setParent(row);
    ConnectToView(layout == 2);
}

void CFileItem::BuildDetailRow(QWidget *row)
{
    auto *box = new QHBoxLayout;
    m_box = box;
    box->setContentsMargins(0, 0, 0, 0);
    m_spacer = new QSpacerItem(15, 20);
    box->addItem(m_spacer);
    m_check->setFixedSize(14, 14);
    m_check->SetChecked(false);
    box->addWidget(m_check);
    m_spacer2 = new QSpacerItem(10, 20);
    box->addItem(m_spacer2);
    m_thumb->setFixedSize(22, 22);
    m_thumb->setScaledContents(true);
    m_thumb->setAlignment(Qt::AlignCenter);
    box->addWidget(m_thumb);
    m_name->setFixedHeight(36);
    box->addWidget(m_name);
    m_texts[0] = TextLabel(row, Qt::AlignRight | Qt::AlignVCenter);
    m_texts[1] = TextLabel(row, Qt::AlignCenter);
    m_texts[2] = TextLabel(row, Qt::AlignCenter);
    m_texts[2]->setStyleSheet(QStringLiteral("padding-left:5px; padding-right:5px;"));
    // The three texts share the remaining width equally through their stretch of 1; the name's
    // width is fixed in FillDetailRow.
    for (QLabel *text : m_texts)
        box->addWidget(text, 1);
    row->setLayout(box);
}

void CFileItem::BuildThumbTile(QWidget *row)
{
    auto *container = GetWidget();
    container->SetHoverBorder(true);
    container->SetCheckButton(m_check);
    auto *box = new QVBoxLayout;
    m_box = box;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_check->setFixedSize(14, 14);
    // The box stays out of sight until UpdateThumb shows it.
    m_check->SetBoxVisible(false);
    box->addWidget(m_check);
    m_thumb->setFixedSize(65, 65);
    m_thumb->setScaledContents(true);
    m_thumb->SetClickable(true);
    box->addWidget(m_thumb, 1, Qt::AlignCenter);
    m_name->setFixedSize(GetWidth() - 25, 20);
    box->addWidget(m_name, 1, Qt::AlignCenter);
    // A tile has this one text. Entries 1 and 2 of m_texts stay null here, and all three do in the
    // compact row, so GetText can return null.
    m_texts[0] = TextLabel(row, Qt::AlignCenter);
    m_texts[0]->setFixedSize(GetWidth() - 20, 20);
    m_texts[0]->setStyleSheet(QStringLiteral("color:#888888;"));
    box->addWidget(m_texts[0], 1, Qt::AlignCenter);
    row->setLayout(box);
}

void CFileItem::BuildCompactRow(QWidget *row)
{
    auto *box = new QHBoxLayout;
    m_box = box;
    m_spacer = new QSpacerItem(5, 20);
    box->addItem(m_spacer);
    m_check->setFixedSize(14, 14);
    m_check->SetChecked(false);
    box->addWidget(m_check);
    m_thumb->setFixedSize(30, 18);
    box->addWidget(m_thumb);
    m_name->setFixedSize(180, 18);
    box->addWidget(m_name);
    m_arrow = new QLabel(row);
    m_arrow->setFixedSize(14, 14);
    m_arrow->setScaledContents(true);
    m_arrow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->addWidget(m_arrow);
    row->setLayout(box);
}

void CFileItem::ConnectToView(bool compact)
{
    // The slots belong to the list's parent, not to the list. A row whose list or parent is absent
    // at construction stays unconnected, as this runs only once.
    QListWidget *list = GetListItem()->listWidget();
    QObject *view = list ? list->parentWidget() : nullptr;
    if (!view)
        return;
    // The view's slots are found by name: rows serve the folder view and the
    // upload picker alike, and a host without a slot simply leaves it out.
    const auto link = [view](QObject *from, const char *signal, const char *slot) {
        // SLOT puts a code digit before the signature, which + 1 skips. Normalizing removes the
        // spaces, so "OnRenameFinished(QString, QString, QString)" matches the form that
        // indexOfSlot searches for.
        const QByteArray normalized = QMetaObject::normalizedSignature(slot + 1);
        if (view->metaObject()->indexOfSlot(normalized.constData()) >= 0)
            QObject::connect(from, signal, view, slot);
    };
    link(m_check, SIGNAL(clicked()), SLOT(OnCheckClick()));
    link(
        m_name, SIGNAL(clicked()), compact ? SLOT(OnSimpleNameClick()) : SLOT(OnDetailNameClick()));
    if (!compact)
        link(m_name, SIGNAL(pressed()), SLOT(OnDetailNamePressed()));
    link(m_name,
         SIGNAL(renameFinished(QString, QString, QString)),
         SLOT(OnRenameFinished(QString, QString, QString)));
    // Only BuildThumbTile makes the thumb clickable.
    if (m_layout == 1)
        link(m_thumb, SIGNAL(clicked()), SLOT(OnThumbIconClick()));
}

void CFileItem::SetSelected(bool selected)
{
    m_check->SetChecked(selected);
    CListItem::SetSelected(selected);
}

void CFileItem::UpdateThumb()
{
    m_check->SetBoxVisible(true);
}

void CFileItem::UpdateData(const CNode *node)
{
    // A null node leaves the row showing what it had.
    if (!node)
        return;
    if (m_layout == 0)
        FillDetailRow(node);
    else if (m_layout == 1)
        FillThumbTile(node);
    else if (m_layout == 2)
        FillCompactRow(node);
}

// Row, name and check box carry the same id, so each must be renewed when the row is rebound to
// another node. The thumb gets the id in FillThumbTile alone, the layout in which it takes clicks.
void CFileItem::FillCommon(const CNode *node)
{
    const QString id = node->GetId();
    SetId(id);
    m_name->SetData(id);
    m_check->SetData(id);
}

void CFileItem::SetLabelColors(const CNode *node)
{
    QList<LabelInfo> labels;
    node->GetLabels(&labels);
    QStringList colors;
    for (const LabelInfo &label : labels)
        colors.append(label.color);
    m_name->SetLabelColors(colors);
}

// Single selection turns the check box off. It is worked out at each fill because the list's mode
// can change while its rows live on; a row without a list keeps the box enabled.
void CFileItem::UpdateCheckEnabled()
{
    QListWidget *list = GetListItem()->listWidget();
    m_check->setEnabled(!list || list->selectionMode() != QAbstractItemView::SingleSelection);
}

void CFileItem::FillDetailRow(const CNode *node)
{
    QListWidget *list = GetListItem()->listWidget();
    // A third of the list's width after 110 pixels are set aside: a list of 800 gives (800 - 110)
    // / 3 = 230. A resized list takes effect at the row's next fill.
    m_name->setFixedWidth((list->width() - 110) / 3);
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_name->SetAuditState(node->GetIc());
    m_name->SetRowText(node->GetName());
    FillCommon(node);
    m_name->SetStarIcon(node->GetIsMark() != 0, 0);
    SetLabelColors(node);
    m_thumb->SetCaption(QString());
    const bool folder = node->GetType() == 0;
    // Private folders have no mark beside the name, since FolderIcon already shows their state in
    // the picture.
    m_name->SetHiddenIcon(!folder && node->GetPrivate() != 0, 0);
    if (folder) {
        // A folder of size 0 shows a blank, whereas a file's size text is shown whatever its size.
        m_texts[0]->setText(node->GetSize() > 0 ? node->GetSizeText() : QString());
        m_texts[1]->setText(kFolderType);
        // The type text is the lighter grey for folders whose node DataCenter already holds.
        const bool cached = DataCenter::GetInstance()->IsDirNodeExist(node->GetId());
        m_texts[1]->setStyleSheet(cached ? QStringLiteral("color:#888888")
                                         : QStringLiteral("color:#555555"));
    } else {
        m_texts[0]->setText(node->GetSizeText());
        m_texts[1]->setText(node->GetTypeText());
        if (!m_texts[1]->text().isEmpty())
            m_texts[1]->setStyleSheet(QStringLiteral("color:#555555"));
    }
    m_texts[2]->setText(node->GetUpdateTimeText());
    SetIcon(node, false);
    UpdateCheckEnabled();
}

void CFileItem::FillThumbTile(const CNode *node)
{
    m_name->setAlignment(Qt::AlignCenter);
    m_name->SetRowText(node->GetName());
    FillCommon(node);
    // Cleared first because a rebound tile may still carry the play time of its former node.
    m_thumb->SetCaption(QString());
    m_thumb->SetData(node->GetId());
    m_thumb->SetMarked(node->GetIsMark() != 0);
    SetLabelColors(node);
    const bool folder = node->GetType() == 0;
    m_thumb->SetFolderMark(folder);
    m_name->SetHiddenIcon(!folder && node->GetPrivate() != 0, 1);
    const auto *file = dynamic_cast<const CFileNode *>(node);
    if (file && (file->IsVideo() || file->IsAudio() || file->GetPlayLong() != 0))
        m_thumb->SetCaption(CUtility::FormatTime(file->GetPlayLong(), true));
    SetInfoText(node);
    SetIcon(node, true);
    UpdateCheckEnabled();
}

void CFileItem::SetInfoText(const CNode *node)
{
    QString text = node->GetType() == 0 ? node->GetUpdateTimeText() : node->GetSizeText();
    QString style = QStringLiteral("QLabel{color:#888888;}");
    // States 1 and 2 replace the time or size with a red notice, for files and folders alike.
    if (node->GetIc() == 1 || node->GetIc() == 2) {
        text = node->GetIc() == 1 ? QStringLiteral("文件含违规内容")
                                  : QStringLiteral("审核中，暂不支持操作");
        style = QStringLiteral("QLabel{color:#ff0000;}");
    }
    QLabel *info = m_texts[0];
    info->setStyleSheet(style + kTipStyle);
    const QString shown = ElideText(text, Qt::ElideRight, info->width());
    info->setText(shown);
    // The full text becomes the tool tip only when it was cut. Otherwise the tip is emptied, so
    // none stays from an earlier node.
    info->setToolTip(shown == text ? QString() : text);
}

void CFileItem::FillCompactRow(const CNode *node)
{
    FillCommon(node);
    const auto *host
        = dynamic_cast<const FileRowHost *>(GetListItem()->listWidget()->parentWidget());
    const bool opened = host && host->GetOpenedId() == node->GetId();
    // The empty pixmap removes an arrow left by a former node. The label keeps its 14 by 14 size,
    // so the row does not shift. A list whose parent is no FileRowHost has no opened id and so
    // shows no arrow.
    m_arrow->setPixmap(opened ? QPixmap(kArrow) : QPixmap());
    m_name->SetRowText(node->GetName());
    m_name->SetStarIcon(node->GetIsMark() != 0, 0);
    m_name->SetHiddenIcon(node->GetType() != 0 && node->GetPrivate() != 0, 0);
    SetLabelColors(node);
    SetIcon(node, false);
    UpdateCheckEnabled();
}

void CFileItem::SetIcon(const CNode *node, bool large)
{
    // Reset on each call, since only a folder's cached picture in LoadThumb turns it on.
    m_thumb->SetFolderCover(false);
    if (node->IsLocal()) {
        const int side = large ? 128 : 64;
        m_thumb->setPixmap(GetSystemFileIcon(node->GetId()).pixmap(side, side));
        return;
    }
    // A cached thumbnail wins over the named picture, which is looked up only when LoadThumb
    // reports that it drew nothing.
    bool loaded = false;
    LoadThumb(node, large, &loaded);
    if (loaded)
        return;
    const QPixmap picture = Picture(IconName(node), large);
    if (!picture.isNull())
        m_thumb->setPixmap(picture);
}

QString CFileItem::IconName(const CNode *node)
{
    if (node->GetType() == 0)
        return FolderIcon(node);
    const QString suffix = Suffix(node->GetName());
    const auto *file = dynamic_cast<const CFileNode *>(node);
    if (node->IsVideo() && file) {
        const QString definition = RowIcon::DefinitionName(file->GetDefinition());
        if (!definition.isEmpty())
            return definition;
        // Removes the play time that FillThumbTile has just set: a video with neither a thumbnail
        // to show nor a picture for its definition gets the plain icon of its suffix.
        m_thumb->SetCaption(QString());
        return suffix;
    }
    if (suffix == QLatin1String("mp4"))
        Logger::GetInstance()->Write(LOG_INFO, "not video, but name contain mp4");
    return suffix;
}

void CFileItem::LoadThumb(const CNode *node, bool large, bool *loaded)
{
    *loaded = false;
    const bool folder = node->GetType() == 0;
    QString address = node->GetFco();
    QString hash = kFolderThumbHash;
    if (!folder) {
        const auto *file = dynamic_cast<const CFileNode *>(node);
        address = file ? file->GetThumbUrl() : QString();
        hash = file ? file->GetSha1() : QString();
    }
    // Without an address the cache is not asked at all, and SetIcon goes on to the named picture.
    // A node that is neither a folder nor a CFileNode ends here too.
    if (address.isEmpty())
        return;
    QPixmap picture;
    switch (CachedThumb::Load(node->GetId(), &picture)) {
    case CachedThumb::Missing:
        // loaded stays false, so SetIcon draws the named picture while the thumbnail is being
        // fetched.
        CachedThumb::Fetch(node->GetId(), address, hash, node->GetPickCode());
        return;
    // Counts as loaded, or SetIcon would draw the file's usual icon over this picture.
    case CachedThumb::Refused:
        m_thumb->setPixmap(Picture(QStringLiteral("weigui"), large));
        *loaded = true;
        return;
    case CachedThumb::Picture:
        m_thumb->SetFolderCover(folder);
        m_thumb->setPixmap(picture);
        *loaded = true;
        return;
    // Nothing is drawn and no new fetch is started, so the named picture stands.
    case CachedThumb::Unusable:
        return;
    }
}
