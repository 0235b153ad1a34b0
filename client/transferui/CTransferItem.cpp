/*
 * Shows one transfer task as a row with name, sizes, progress, status and two buttons. Unlike rows
 * with a separate build step, it is complete once constructed. SetItem binds it to a node, reads
 * the task's record and ends in Paint, which turns record, blocks and speed limit into a
 * TransferRowState and copies that to the widgets. Paint leaves id and name alone, so it can also
 * refresh a bound row. Clicks go to the view around the list, which finds the task by the id on
 * the sender.
 */
#include "CTransferItem.h"

#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CNode.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/widgets/CCustomContainer.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/QStatusLabel.h"
#include "client/widgets/RowIcon.h"
#include "client/widgets/TextMeasures.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QListWidgetItem>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
constexpr int kStatusWidth = 350;
constexpr int kOperationWidth = 105;
// The columns of fixed width and the spacing between them.
constexpr int kFixedColumns = 580;
// All but the name and size columns: the leading space, tick box, icon, status
// and operation columns and the six gaps between the seven.
constexpr int kOtherColumns = 15 + 14 + 22 + kStatusWidth + kOperationWidth + 6 * 5;
// The widest text the size column shows, and a little air beside it.
const QString kWidestSizes = QStringLiteral("1024.00M / 1024.00M");
constexpr int kSizeAir = 6;

const QString kBarStyle = QStringLiteral(
    "QProgressBar{height:2px;background:#e5e5e5;}QProgressBar::chunk{background:#2777f8;}");

// One image serves all three button states. If no pixmap is found, an empty one is set, which also
// removes the icon shown before.
void SetIcon(CLabelButton *button, const QString &name)
{
    QPixmap *pixmap = nullptr;
    DataCenter::GetInstance()->GetPixmap(name, &pixmap, false);
    const QPixmap image = pixmap ? *pixmap : QPixmap();
    button->SetBackgroundPixmaps(image, image, image);
}

CLabelButton *RowButton(QWidget *parent, const QString &icon, const QString &tip)
{
    auto *button = new CLabelButton(parent);
    button->setFixedSize(14, 14);
    SetIcon(button, icon);
    button->SetTipText(tip);
    return button;
}
} // namespace

CTransferItem::CTransferItem(QListWidget *list, int width, int height, int direction)
    : CListItem(list, width, height)
    , m_direction(direction)
{
    InitUi();
}

// Gives the name two thirds of what the fixed columns leave, but never so much that the widest
// size text loses its room. If that text is 120 pixels wide, a list of 1000 gives min(280, 338) =
// 280, and one of 700 gives min(80, 38) = 38. Under 580 the share turns negative, so the result is
// held at 0.
int CTransferItem::NameWidth(int listWidth)
{
    const int share = (listWidth - kFixedColumns) * 2 / 3;
    const int room = listWidth - kOtherColumns - GetTextWidth(kWidestSizes) - kSizeAir;
    return qMax(0, qMin(share, room));
}

void CTransferItem::InitUi()
{
    QWidget *row = GetWidget();
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(5);
    box->addSpacerItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_check = new CheckButton(row);
    m_check->setFixedSize(14, 14);
    box->addWidget(m_check);
    // Has no parent yet; the layout hands it to the row when it is added.
    m_icon = new CLabelThumb;
    m_icon->setFixedSize(22, 22);
    m_icon->setScaledContents(true);
    box->addWidget(m_icon);
    m_name = new CTextLabel(row);
    m_name->ClearEditFlag();
    box->addWidget(m_name, 3);
    m_size = new QLabel(row);
    m_size->setAlignment(Qt::AlignCenter);
    m_size->setStyleSheet(QStringLiteral("color:#555555;"));
    // The column takes what the others leave: a long text must not push the
    // status column right of the other rows'.
    m_size->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    box->addWidget(m_size, 2);
    box->addWidget(StatusColumn(row));
    box->addWidget(OperationColumn(row));
    ConnectToView();
}

// The stretches above and below keep the lines centred vertically. While the bar is hidden it
// takes no height, so the two labels sit closer together until Paint first shows it.
QWidget *CTransferItem::StatusColumn(QWidget *row)
{
    auto *column = new QWidget(row);
    column->setFixedWidth(kStatusWidth);
    auto *lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(5);
    lines->addStretch();
    m_firstLine = new QStatusLabel;
    lines->addWidget(m_firstLine);
    m_progress = new QProgressBar(column);
    m_progress->setFixedHeight(2);
    m_progress->setTextVisible(false);
    m_progress->setStyleSheet(kBarStyle);
    m_progress->setRange(0, 100);
    m_progress->hide();
    lines->addWidget(m_progress);
    m_secondLine = new QStatusLabel;
    lines->addWidget(m_secondLine);
    lines->addStretch();
    return column;
}

QWidget *CTransferItem::OperationColumn(QWidget *row)
{
    auto *column = new QWidget(row);
    column->setFixedWidth(kOperationWidth);
    auto *buttons = new QHBoxLayout(column);
    buttons->setContentsMargins(15, 0, 15, 0);
    buttons->setSpacing(15);
    m_action = RowButton(column, QStringLiteral("zanting"), QStringLiteral("暂停"));
    // Must name the icon set in the line before: SetMode returns early when the mode is unchanged,
    // so a wrong start value would leave a wrong icon standing.
    m_mode = 0;
    buttons->addWidget(m_action);
    m_delete = RowButton(column, QStringLiteral("shanchu"), QStringLiteral("删除"));
    buttons->addWidget(m_delete);
    buttons->addStretch();
    return column;
}

// The list's handlers find the task by the id stored on each widget; a row
// shown outside a list (the gallery) has no handlers to reach.
void CTransferItem::ConnectToView()
{
    QObject *view = GetListItem()->listWidget()->parentWidget();
    // One slot is probed on behalf of all: a view that has OnStop() is expected to have the other
    // handlers too. The name is matched as a normalised signature, so renaming that slot would
    // silently disconnect every row.
    if (!view || view->metaObject()->indexOfSlot("OnStop()") < 0)
        return;
    connect(m_check, SIGNAL(clicked()), view, SLOT(OnCheckClick()));
    connect(m_name, SIGNAL(clicked()), view, SLOT(OnNameClick()));
    connect(m_name, SIGNAL(pressed()), view, SLOT(OnNamePressed()));
    connect(m_action, SIGNAL(clicked()), view, SLOT(OnStop()));
    connect(m_delete, SIGNAL(clicked()), view, SLOT(OnDelete()));
    connect(m_secondLine, SIGNAL(clicked()), view, SLOT(OnViewDetail()));
}

void CTransferItem::SetSelected(bool selected)
{
    m_check->SetChecked(selected);
    CListItem::SetSelected(selected);
}

void CTransferItem::SetItem(CNode *node, int direction)
{
    m_direction = direction;
    // Worked out at each binding from the list's current width, so a row follows a resized list
    // when it is bound again.
    m_name->setFixedWidth(NameWidth(GetListItem()->listWidget()->width()));
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QString id = node->GetId();
    SetId(id);
    GetListItem()->setData(Qt::UserRole, id);
    // Every widget that can send a click gets the new id. One left out would keep acting on the
    // task the row showed before.
    m_check->SetData(id);
    m_name->SetData(id);
    m_action->SetData(id);
    m_delete->SetData(id);
    m_secondLine->SetData(id);
    m_name->SetRowText(node->GetName());
    RowIcon::Apply(m_icon, node, false);
    TransferFileInfo task;
    // The first argument selects uploads. The record is read afresh, so the node supplies only id,
    // name and icon.
    DataCenter::GetInstance()->GetTaskInfo(direction == TRANSFER_UPLOAD, id, &task);
    Paint(task);
}

// Blocks are fetched only when exactly one element is pending; with none or several, the row is
// computed from an empty block list.
void CTransferItem::Paint(const TransferFileInfo &task)
{
    QList<TransferBlockInfo> blocks;
    if (task.pending.size() == 1)
        DataCenter::GetInstance()->GetElementBlocks(
            m_direction == TRANSFER_UPLOAD, task.taskid, task.pending.first(), &blocks);
    Paint(task, blocks);
}

void CTransferItem::Paint(const TransferFileInfo &task, const QList<TransferBlockInfo> &blocks)
{
    SettingManager *settings = SettingManager::GetInstance();
    // The limit is the configured speed for the row's own direction, so m_direction has to be
    // current before painting.
    const qint64 limit = m_direction == TRANSFER_UPLOAD ? settings->GetUploadSpeed()
                                                        : settings->GetDownloadSpeed();
    const TransferRowState state = TransferRowState::Compute(task, blocks, m_direction, limit);
    m_size->setText(state.sizeText);
    // Once shown the bar stays: the row may be rebound to a waiting task.
    if (state.barShown)
        m_progress->show();
    m_secondLine->SetStatus(state.status, state.detail, state.problem);
    m_secondLine->SetLink(state.linkShown, state.linkText);
    // The bar's range is 0 to 100, and QProgressBar ignores a value outside it and keeps the old
    // one.
    m_progress->setValue(state.barValue);
    m_firstLine->SetStatus(state.countText, state.currentText, false);
    m_firstLine->SetToolTipText(state.currentTip);
    // The button depends on the stored status and also on the operation that was asked for this
    // task, so both are looked up at each painting.
    SetMode(TransferRowState::ActionMode(
        task.status, DataCenter::GetInstance()->GetAskedTransferOperate(m_direction, task.taskid)));
}

// The mode indexes both tables directly and must be 0, 1 or 2, for pause, start and view. A new
// mode needs an entry in each table at the same position.
void CTransferItem::SetMode(int mode)
{
    // Painting may happen often, so the pixmap lookup is skipped while the mode stays the same.
    if (mode == m_mode)
        return;
    m_mode = mode;
    static const char *const icons[] = {"zanting", "kaishi", "dakai"};
    static const char *const tips[] = {"暂停", "开始", "查看"};
    SetIcon(m_action, QString::fromLatin1(icons[mode]));
    // The tips are not ASCII and need decoding as UTF-8, while Latin-1 is enough for the icon
    // names.
    m_action->SetTipText(QString::fromUtf8(tips[mode]));
}
