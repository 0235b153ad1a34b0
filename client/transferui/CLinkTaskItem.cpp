/*
 * Builds one list row, wires its controls to the view around the list and fills it from a node.
 * InitUi must run before SetData, UpdateStatus or SetSelected, since the controls are null until
 * then. SetData may run again with another node, because it rewrites the id held by the list item
 * and the controls. It ends in UpdateStatus, which can also run alone to refresh the bar, texts
 * and buttons.
 */
#include "CLinkTaskItem.h"

#include "LinkTaskStatus.h"
#include "client/core/DataCenter.h"
#include "client/records/CNode.h"
#include "client/widgets/CCustomContainer.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/QStatusLabel.h"
#include "client/widgets/RowIcon.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QListWidgetItem>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
// Room the row keeps beside the name and size columns: spacers, tick box,
// icon, status and operation columns.
constexpr int kFixedColumns = 580;

QPixmap Image(const char *name)
{
    // Stays null when no pixmap is delivered, and the caller then gets an empty QPixmap. Otherwise
    // the copy shares its data with the original, so it is cheap.
    QPixmap *pixmap = nullptr;
    DataCenter::GetInstance()->GetPixmap(QString::fromLatin1(name), &pixmap, false);
    return pixmap ? *pixmap : QPixmap();
}
} // namespace

CLinkTaskItem::CLinkTaskItem(QListWidget *list, int width, int height)
    : CListItem(list, width, height)
{}

void CLinkTaskItem::InitUi()
{
    // Kept for the row's life, because ShowButton takes the picture off a disabled button and
    // needs it again later.
    m_copyIcon = Image("fuzhi");
    m_openIcon = Image("dakai");
    m_deleteIcon = Image("shanchu");
    QWidget *row = GetWidget();
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(5);
    box->addSpacerItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_check = new CheckButton(row);
    m_check->setFixedSize(14, 14);
    box->addWidget(m_check);
    box->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    // Created without a parent; adding it to the layout makes the row its parent and owner.
    m_icon = new CLabelThumb;
    m_icon->setFixedSize(22, 22);
    m_icon->setScaledContents(true);
    m_icon->setAlignment(Qt::AlignCenter);
    box->addWidget(m_icon);
    m_name = new CTextLabel(row);
    m_name->ClearEditFlag();
    box->addWidget(m_name, 3);
    m_size = new QLabel(row);
    m_size->setAlignment(Qt::AlignCenter);
    box->addWidget(m_size, 2);
    box->addWidget(CreateStatusColumn(row), 0, Qt::AlignCenter);
    box->addWidget(CreateOperationColumn(row), 0, Qt::AlignCenter);
    // Comes last because it connects controls from both columns, which must exist by now.
    ConnectToView();
}

QWidget *CLinkTaskItem::CreateStatusColumn(QWidget *row)
{
    auto *column = new QWidget(row);
    column->setFixedWidth(350);
    auto *box = new QVBoxLayout(column);
    box->setSpacing(5);
    // An empty label with the same stretch as the status text below, so the bar sits between two
    // equal parts.
    box->addWidget(new QStatusLabel, 1);
    m_progress = new QProgressBar(column);
    m_progress->setFixedHeight(2);
    m_progress->setTextVisible(false);
    m_progress->setStyleSheet(QStringLiteral(
        "QProgressBar{height:2px;background:#e5e5e5;}QProgressBar::chunk{background:#2777f8;}"));
    // Hidden until UpdateStatus meets a state that shows the bar.
    m_progress->hide();
    box->addWidget(m_progress, 1);
    m_status = new QStatusLabel;
    m_status->SetShowToolTip(false);
    box->addWidget(m_status, 1);
    return column;
}

QWidget *CLinkTaskItem::CreateOperationColumn(QWidget *row)
{
    auto *column = new QWidget(row);
    column->setFixedWidth(125);
    auto *box = new QHBoxLayout(column);
    box->setSpacing(15);
    box->setContentsMargins(15, 0, 15, 0);
    m_open = CreateButton(column, QStringLiteral("打开目录"));
    m_copy = CreateButton(column, QStringLiteral("复制链接"));
    m_delete = CreateButton(column, QStringLiteral("删除"));
    for (CLabelButton *button : {m_open, m_copy, m_delete})
        box->addWidget(button);
    return column;
}

CLabelButton *CLinkTaskItem::CreateButton(QWidget *parent, const QString &tip)
{
    auto *button = new CLabelButton(parent);
    button->setFixedSize(14, 14);
    button->SetTipText(tip);
    return button;
}

void CLinkTaskItem::ConnectToView()
{
    // The view is taken to be the direct parent of the list widget. The connections go by slot
    // name and are resolved at run time, so renaming a slot in the view still compiles but leaves
    // the control dead.
    QObject *view = GetListItem()->listWidget()->parentWidget();
    if (!view)
        return;
    connect(m_check, SIGNAL(clicked()), view, SLOT(OnCheckClick()));
    connect(m_name, SIGNAL(clicked()), view, SLOT(OnNameClick()));
    connect(m_name, SIGNAL(pressed()), view, SLOT(OnNamePressed()));
    connect(m_status, SIGNAL(clicked()), view, SLOT(OnViewDetail()));
    connect(m_open, SIGNAL(clicked()), view, SLOT(OnOpen()));
    connect(m_copy, SIGNAL(clicked()), view, SLOT(OnCopyUrl()));
    connect(m_delete, SIGNAL(clicked()), view, SLOT(OnDelete()));
}

void CLinkTaskItem::SetData(CNode *node)
{
    const int width = GetListItem()->listWidget()->width();
    // Two thirds of what the fixed columns leave: a list 1180 wide gives (1180 - 580) * 2 / 3 =
    // 400. Below 580 the result would be negative, so it is held at 0.
    m_name->setFixedWidth(qMax(0, (width - kFixedColumns) * 2 / 3));
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QString id = node->GetId();
    // The id goes into the list item as well as the controls, so a task can be found from the row
    // or from the control that was clicked. All of them must change together when the row gets
    // another node.
    GetListItem()->setData(Qt::UserRole, id);
    m_name->SetData(id);
    m_check->SetData(id);
    for (CLabelButton *button : {m_open, m_copy, m_delete})
        button->SetData(id);
    m_status->SetData(id);
    m_name->SetRowText(node->GetName());
    m_size->setText(node->GetSizeText());
    SetFileIcon(node, false);
    UpdateStatus(node);
}

void CLinkTaskItem::SetFileIcon(CNode *node, bool larger)
{
    RowIcon::Apply(m_icon, node, larger);
}

void CLinkTaskItem::UpdateStatus(CNode *node)
{
    const LinkTaskStatus status = LinkTaskStatus::Of(*node);
    // Unchanged leaves the bar's visibility and value as the last update set them; only the other
    // states touch it.
    if (status.bar != LinkTaskStatus::Unchanged) {
        m_progress->setVisible(status.bar == LinkTaskStatus::Shown);
        m_progress->setRange(0, 100);
        m_progress->setValue(status.barValue);
    }
    m_status->SetStatus(status.statusText, status.errorText, status.error);
    m_status->SetLink(status.appealLink, status.appealLink ? QStringLiteral("申诉") : QString());
    ShowButton(m_open, m_openIcon, status.canOpen);
    ShowButton(m_copy, m_copyIcon, status.canCopy);
    // Deleting is offered whatever the task's status.
    ShowButton(m_delete, m_deleteIcon, true);
}

void CLinkTaskItem::ShowButton(CLabelButton *button, const QPixmap &icon, bool enabled)
{
    button->SetEnabled(enabled);
    // A disabled button is blanked rather than hidden, so it keeps its place in the layout and the
    // buttons beside it do not shift.
    const QPixmap shown = enabled ? icon : QPixmap();
    button->SetBackgroundPixmaps(shown, shown, shown);
}

void CLinkTaskItem::SetSelected(bool selected)
{
    // The tick box is this class's own control, so it is set here before the base class handles
    // the selection.
    m_check->SetChecked(selected);
    CListItem::SetSelected(selected);
}
