// FileTransferUI: the form, the tool row, the header and the prompts.
#include "FileTransferUI.h"

#include "CTransferItem.h"
#include "CTransferListView.h"
#include "client/core/DataCenter.h"
#include "client/core/MovedJournal.h"
#include "client/core/WindowNotices.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/DownloadQueue.h"
#include "client/transfer/TaskDirector.h"
#include "client/transfer/TransferOperations.h"
#include "client/transfer/UploadQueue.h"
#include "client/widgets/CPromptNothing.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QMetaObject>
#include <QShowEvent>
#include <QTimerEvent>

namespace {
// The header's last two columns have fixed widths; the rows' columns must be as wide, or the
// headings no longer stand above them.
constexpr int kStatusWidth = 350;
constexpr int kOperateWidth = 105;

// Both arrays follow the order of the first three buttons, because SetToolTexts uses one index for
// the button and its text.
const char *const kAllTexts[] = {"全部停止", "全部开始", "全部删除"};
const char *const kSelectionTexts[] = {"停止", "开始", "删除"};

QLabel *HeaderLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A missing picture gives a null pixmap instead of a null pointer, so callers can store the result
// as it is.
QPixmap Icon(const char *name)
{
    QPixmap *pixmap = nullptr;
    DataCenter::GetInstance()->GetPixmap(QString::fromLatin1(name), &pixmap, false);
    return pixmap ? *pixmap : QPixmap();
}
} // namespace

// The list is created before the prompt, and OnEmpty copes with being called in between. Header,
// buttons and list must all exist before the first layout, which uses them without checks.
FileTransferUI::FileTransferUI(QWidget *parent, int direction)
    : ListPageFrame(parent)
    , m_direction(direction)
{
    BuildForm();
    CreateButtons();
    LoadIcons();
    // Both timers have the same period but different lives: this one ends when the store has
    // loaded, the other runs as long as the page.
    m_loadTimerId = startTimer(kLoadTimerMs, Qt::CoarseTimer);
    m_noticeTimerId = startTimer(kLoadTimerMs, Qt::CoarseTimer);
    CreateList();
    MakeToast();
    MakePrompt(QStringLiteral("暂无%1任务").arg(DirectionText()));
    // Just the queue of this page's direction is connected, so a delayed removal is reported on
    // the page that lists the task. The casts give both branches of the condition one type.
    CTransferQueue *queue = IsUpload()
                                ? static_cast<CTransferQueue *>(UploadQueue::GetInstance())
                                : static_cast<CTransferQueue *>(DownloadQueue::GetInstance());
    connect(queue, &CTransferQueue::RemovalDelayed, this, &FileTransferUI::OnRemovalDelayed);
}

FileTransferUI::~FileTransferUI() = default;

bool FileTransferUI::IsUpload() const
{
    return m_direction == TRANSFER_UPLOAD;
}

QString FileTransferUI::DirectionText() const
{
    return IsUpload() ? QStringLiteral("上传") : QStringLiteral("下载");
}

// The object names of the header labels are looked up again in FitHeader and UpdateLayout, which
// use the result without a null check, so a label must not be renamed here alone.
void FileTransferUI::BuildForm()
{
    setObjectName(QStringLiteral("FileTransferUI"));
    setWindowTitle(QStringLiteral("Form"));
    resize(744, 570);
    m_header = new QWidget(this);
    QHBoxLayout *layout = MakeHeader(m_header, 17, 24);
    m_header->setStyleSheet(QStringLiteral("background-color: #f5f5f5;"));
    layout->setObjectName(QStringLiteral("horizontalLayout_header"));
    layout->setSpacing(5);
    layout->addWidget(HeaderLabel(m_header, "labelIcon", QString()));
    // The stretch of 3 gives way once UpdateLayout fixes this column's width; the size column with
    // its stretch of 2 then takes up the remaining room.
    layout->addWidget(HeaderLabel(m_header, "labelName", QStringLiteral("名称")), 3);
    QLabel *size = HeaderLabel(m_header, "labelSize", QStringLiteral("大小"));
    size->setAlignment(Qt::AlignCenter);
    layout->addWidget(size, 2);
    layout->addWidget(HeaderLabel(m_header, "labelStatus", QStringLiteral("状态")));
    layout->addWidget(HeaderLabel(m_header, "labelOperate", QStringLiteral("操作")));
    m_totalSpeed = new QLabel(this);
    m_totalSpeed->setObjectName(QStringLiteral("labelTotalSpeed"));
    m_totalSpeed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totalSpeed->setStyleSheet(QStringLiteral("color:#555555;"));
    // Nothing moves until the list's first tick reads the store's figure.
    SetTotalSpeed(0);
    connect(GetCheckBox(), &CheckButton::clicked, this, &FileTransferUI::on_checkBox_clicked);
}

// The positions in m_buttons are fixed: 0 stops, 1 starts, 2 deletes and 3 clears the finished
// tasks. OnBtnClick, SetToolTexts and UpdateLayout all rely on that order.
void FileTransferUI::CreateButtons()
{
    const char *const texts[] = {"全部停止", "全部开始", "全部删除", "清空已完成"};
    const char *const names[] = {"btnStop", "btnStart", "btnDelete", "btnClear"};
    for (int i = 0; i < 4; ++i) {
        auto *button = new CLabelButton(this);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->SetText(QString::fromUtf8(texts[i]));
        button->setAlignment(Qt::AlignCenter);
        button->SetColors(Qt::white,
                          QColor(0x00, 0x73, 0xff),
                          QColor(0x00, 0x73, 0xff),
                          QColor(0x55, 0x55, 0x55),
                          Qt::white);
        button->SetBorderColors(QColor(0xce, 0xce, 0xce), QColor(0x00, 0x73, 0xff));
        connect(button, &CLabelButton::clicked, this, &FileTransferUI::OnBtnClick);
        m_buttons[i] = button;
    }
}

void FileTransferUI::LoadIcons()
{
    m_iconStop = Icon("zanting");
    m_iconStart = Icon("kaishi");
    m_iconOpen = Icon("dakai");
    m_iconDelete = Icon("shanchu");
}

void FileTransferUI::CreateList()
{
    m_list = new CTransferListView(this, 64, 64, m_direction);
    SetList(m_list);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &CTransferListView::notifyMessage, this, &FileTransferUI::OnNotifyMessage);
    // Must remain a direct connection: the list's QAction exists just for the duration of the
    // emit, and a queued call would receive a dangling pointer.
    connect(m_list, &CTransferListView::triggered, this, &FileTransferUI::onMenuTrig);
    connect(m_list, &CListView::selectChange, this, &FileTransferUI::OnSelectChange);
    connect(m_list,
            &QWidget::customContextMenuRequested,
            this,
            &FileTransferUI::OnCustomContextMenuRequested);
    connect(m_list, &CTransferListView::transferSuccess, this, &FileTransferUI::OnTransferSuccess);
    connect(m_list, &CTransferListView::totalSpeedChanged, this, &FileTransferUI::SetTotalSpeed);
    connect(m_list, &CListView::shortcutActived, this, &FileTransferUI::OnShortcutActived);
    FitHeader();
}

void FileTransferUI::FitHeader()
{
    m_header->findChild<QLabel *>(QStringLiteral("labelIcon"))->setFixedSize(22, 22);
    m_header->findChild<QLabel *>(QStringLiteral("labelStatus"))->setFixedWidth(kStatusWidth);
    m_header->findChild<QLabel *>(QStringLiteral("labelOperate"))->setFixedWidth(kOperateWidth);
}

// The buttons stand 10 pixels apart: 15 + 75 + 10 = 100, then 185 and 270. The speed label ends 20
// pixels from the right edge, so at a width of 744 it spans 574 to 724.
void FileTransferUI::UpdateLayout()
{
    const int w = width();
    m_buttons[0]->setGeometry(15, 12, 75, 26);
    m_buttons[1]->setGeometry(100, 12, 75, 26);
    m_buttons[2]->setGeometry(185, 12, 75, 26);
    m_buttons[3]->setGeometry(270, 12, 90, 26);
    m_totalSpeed->setGeometry(w - 170, 10, 150, 28);
    // Comes before the list's width is read, so that the name column is fitted to the new size and
    // not to the previous one.
    LayoutFrame({49, 1, 16});
    // The name column as wide as the rows' (their list is 12 pixels narrower).
    const int listWidth = m_list->width() - 12;
    m_header->findChild<QLabel *>(QStringLiteral("labelName"))
        ->setFixedWidth(CTransferItem::NameWidth(listWidth));
}

void FileTransferUI::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateLayout();
}

// The two flags are independent. The list is reloaded in either case; resetList also makes it
// scroll up, drop its selection and take a new baseline for announcing completions, while
// resetTools unticks the box and brings back the texts for all tasks.
void FileTransferUI::Reset(bool resetTools, bool resetList)
{
    m_list->Refresh(resetList);
    if (resetTools) {
        GetCheckBox()->SetChecked(false);
        SetToolTexts(false);
    }
}

// The fourth button has no wording for a selection and keeps its text.
void FileTransferUI::SetToolTexts(bool forSelection)
{
    for (int i = 0; i < 3; ++i)
        m_buttons[i]->SetText(QString::fromUtf8(forSelection ? kSelectionTexts[i] : kAllTexts[i]));
}

void FileTransferUI::SelectAll()
{
    m_list->SelectAll(true, true);
}

void FileTransferUI::OpenSelected()
{
    m_list->OpenSelected();
}

// Does nothing without a selection, unlike the delete button, which then takes the whole list.
void FileTransferUI::DeleteSelected()
{
    if (!m_list->GetSelectedIds().isEmpty())
        DeleteTasks(false);
}

// Pushes one operation under the id reserved for all tasks, without asking and without regard to
// the selection.
void FileTransferUI::StopAll()
{
    TransferOperations::Push(OPERATE_STOP, m_direction, QString::fromLatin1(ALL_TASKS_ID));
}

void FileTransferUI::SelectPrevious(bool extend)
{
    m_list->SelectPrevious(extend, 1);
}

void FileTransferUI::SelectNext(bool extend)
{
    m_list->SelectNext(extend, 1);
}

// The format needs a double and writes a decimal point in any locale: 1.5 is shown as 1.50MB/S.
void FileTransferUI::SetTotalSpeed(float speed)
{
    m_totalSpeed->setText(QStringLiteral("总速度: ")
                          + QString::asprintf("%.2fMB/S", double(speed)));
}

void FileTransferUI::on_checkBox_clicked()
{
    SelectAllFromCheckBox();
}

// With 3 of 10 rows selected the buttons speak of the selection. With all 10 selected they return
// to the wording for all tasks, the same as with none.
void FileTransferUI::OnSelectChange(bool allSelected, int selectNum)
{
    GetCheckBox()->SetChecked(allSelected);
    SetToolTexts(selectNum > 0 && !allSelected);
}

// One slot serves the four buttons and tells them apart by sender(), so it works only when called
// through a signal.
void FileTransferUI::OnBtnClick()
{
    QObject *button = sender();
    if (button == m_buttons[0]) {
        StopTasks();
    } else if (button == m_buttons[1]) {
        StartTasks();
    } else if (button == m_buttons[2]) {
        // Nothing selected: every row is selected, visibly, and asked about.
        if (m_list->GetSelectedIds().isEmpty()) {
            m_list->SelectAll(true, true);
            DeleteTasks(true);
        } else {
            // The rows were chosen by the user, hence false; true above tells DeleteTasks that the
            // whole list was taken because nothing was selected.
            DeleteTasks(false);
        }
    } else if (button == m_buttons[3]) {
        ClearFinished();
    }
}

void FileTransferUI::OnNotifyMessage(QString msg, int type)
{
    Toast(msg, type);
}

// The signal brings the id alone, so the name for the message is read from the store, which must
// still hold the task at this moment.
void FileTransferUI::OnRemovalDelayed(QString taskId)
{
    TransferFileInfo task;
    DataCenter::GetInstance()->GetTaskInfo(IsUpload(), taskId, &task);
    Toast(QStringLiteral("“%1”仍在停止，停止后即删除").arg(task.name), 1);
}

void FileTransferUI::Toast(const QString &text, int kind)
{
    ShowToast(text, kind);
}

void FileTransferUI::OnEmpty(int mode, bool isempty)
{
    Q_UNUSED(mode)
    // The list reports before the prompt exists.
    if (!GetPrompt())
        return;
    ShowEmpty(isempty);
    // Before the load is done the prompt belongs to OnLoadTick, whose loading or unreadable text
    // must not be replaced by "no tasks".
    if (isempty && DataCenter::GetInstance()->IsTransferLoaded(IsUpload()))
        GetPrompt()->SetText(QStringLiteral("暂无%1任务").arg(DirectionText()));
    for (CLabelButton *button : m_buttons)
        button->SetEnabled(!isempty);
}

void FileTransferUI::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_loadTimerId && m_loadTimerId != 0)
        OnLoadTick();
    if (event->timerId() == m_noticeTimerId)
        OnNoticeTick();
    QWidget::timerEvent(event);
}

// Polls the store until it has loaded. The text is set again at each tick, so it follows the store
// when it turns unreadable or becomes readable again.
void FileTransferUI::OnLoadTick()
{
    DataCenter *center = DataCenter::GetInstance();
    if (!center->IsTransferLoaded(IsUpload())) {
        GetPrompt()->SetText(
            center->IsTransferUnreadable(IsUpload())
                ? TaskDirector::UnreadableStoreText(m_direction)
                : QStringLiteral("%1任务正在加载中...（删除无用任务可提高加载速度）")
                      .arg(DirectionText()));
        return;
    }
    killTimer(m_loadTimerId);
    // Qt may give a freed id to another timer; with 0 here, timerEvent does not mistake that one
    // for the load timer.
    m_loadTimerId = 0;
    // Why it did not load goes with the load.
    GetPrompt()->SetText(center->GetTaskCount(IsUpload()) == 0
                             ? QStringLiteral("暂无%1任务").arg(DirectionText())
                             : QString());
    // A page already open had its showEvent too early for these notices. A hidden page gets them
    // when it is opened.
    if (isVisible())
        ShowStoreNotices();
}

void FileTransferUI::showEvent(QShowEvent *event)
{
    ListPageFrame::showEvent(event);
    // Told where the user looks: when the page is opened, not when the
    // window comes back from the task bar.
    if (!event->spontaneous())
        ShowStoreNotices();
}

// Gathers what the store has to report into a single toast. The Take calls hand a notice out once,
// so they are made only where the toast will follow; before the load is done, just the unreadable
// state is told, and that one can be repeated.
void FileTransferUI::ShowStoreNotices()
{
    DataCenter *center = DataCenter::GetInstance();
    if (!center->IsTransferLoaded(IsUpload())) {
        if (center->IsTransferUnreadable(IsUpload()))
            Toast(TaskDirector::UnreadableStoreText(m_direction), 1);
        return;
    }
    // Taken once loaded only: during the load the store's mutex is the
    // load's, and the notice is told once.
    QStringList notices;
    // The key is the path that was in the way and the value tells its new name and whether it was
    // a link.
    const QMap<QString, MovedJournal> moved = center->TakeTransferMovedFolders(IsUpload());
    for (auto entry = moved.cbegin(); entry != moved.cend(); ++entry) {
        // All four values are passed to one arg() call, which replaces the markers in one go. With
        // chained calls, a file name containing "%3" would itself be filled in.
        notices.append(QStringLiteral("%1列表文件旁的%2%3妨碍读取，已改名为%4")
                           .arg(DirectionText(),
                                entry->link ? QStringLiteral("符号链接") : QStringLiteral("文件夹"),
                                QFileInfo(entry.key()).fileName(),
                                QFileInfo(entry->aside).fileName()));
    }
    const QString aside = center->TakeTransferSetAside(IsUpload());
    if (!aside.isEmpty()) {
        notices.append(QStringLiteral("%1列表文件已损坏，已另存为%2，列表已重建")
                           .arg(DirectionText(), QFileInfo(aside).fileName()));
    }
    if (center->TakeTransferSpaceNotice(IsUpload()))
        notices.append(SpaceText());
    const QString unwritable = TaskDirector::UnwritableStoreText(m_direction);
    // The notice is taken first, so it is used up even if the store has become writable meanwhile
    // and there is no text left to show.
    if (center->TakeTransferWriteNotice(IsUpload()) && !unwritable.isEmpty())
        notices.append(unwritable);
    // Joined into one text, as several causes can apply at once.
    if (!notices.isEmpty())
        Toast(notices.join(QStringLiteral("；")), 1);
}

QString FileTransferUI::SpaceText()
{
    return QStringLiteral("磁盘空间不足，传输列表暂时无法保存");
}

// Catches trouble with saving that arises while the page is open, after ShowStoreNotices has run.
// Returning early when hidden leaves the notices untaken for showEvent.
void FileTransferUI::OnNoticeTick()
{
    // Left for when the page is opened while it is hidden.
    if (!isVisible())
        return;
    DataCenter *center = DataCenter::GetInstance();
    if (center->TakeTransferSpaceNotice(IsUpload()))
        Toast(SpaceText(), 1);
    const QString unwritable = TaskDirector::UnwritableStoreText(m_direction);
    if (center->TakeTransferWriteNotice(IsUpload()) && !unwritable.isEmpty())
        Toast(unwritable, 1);
}

// The count goes into the place of this page's direction: 3 finished uploads are passed as (3, 0)
// and 3 downloads as (0, 3). Without a window object there is nobody to tell.
void FileTransferUI::OnTransferSuccess(int count)
{
    if (count <= 0)
        return;
    if (WindowNotices *window = WindowNotices::Instance())
        window->ShowTransferNotification(IsUpload() ? count : 0, IsUpload() ? 0 : count);
}

// The shortcut's id is enough to act on; the frame's ForwardShortcut takes it from here and the
// key event itself is not passed on.
void FileTransferUI::OnShortcutActived(QKeyEvent *event, int id)
{
    Q_UNUSED(event)
    ForwardShortcut(id);
}
