/*
 * Shows the files of a torrent node with a tick for each, a target folder and an editable name,
 * and starts the task from the ticked files. Changes in the list arrive through selectChange and
 * refresh both the header check box and the count text; clicks on the check box go the other way,
 * into SelectAll. The constructor builds the form first, then fills the list, then connects the
 * list's signals, and the layout comes last because it needs all of these. The window closes as
 * accepted only after AddBtTask succeeds, so a failed request leaves the selection in place for
 * another try.
 */
#include "TorrentDetailWnd.h"

#include "TorrentDetailList.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/transfer/CUtility.h"
#include "client/widgets/TextMeasures.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kHeaderStyle = QStringLiteral(
    "#widget_fileheader{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, "
    "stop:0 rgba(225, 225, 225, 100), stop:1 rgba(225, 225, 225, 100));}");
const QString kHeaderLabelStyle = QStringLiteral("background: transparent;    ");
const QString kCancelStyle
    = QStringLiteral("QPushButton{background:#ffffff;border:1px solid #dedede;border-radius:4px;"
                     "color:#555555;}"
                     "QPushButton:hover{background:#2777f8;border-color:#2777f8;color:#ffffff;}");
const QString kDownloadStyle
    = QStringLiteral("QPushButton{background:#2777f8;border:none;border-radius:4px;color:#ffffff;}"
                     "QPushButton:hover{background:#2666e3;}");
// Shortcut ids of the main window's table.
enum Shortcut { SelectAll = 17, Up = 24, Down = 26, ShiftUp = 30, ShiftDown = 31 };

// The caller passes the item to a layout, which takes ownership of it.
QSpacerItem *Spacer(int width)
{
    return new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
}
} // namespace

TorrentDetailWnd::TorrentDetailWnd(QWidget *parent, CDirNode *torrent)
    : CBaseDialog(parent)
    , m_torrent(torrent)
{
    BuildForm();
    SetTitle(QStringLiteral("新建BT种子任务"));
    QString menuStyle;
    DataCenter::GetInstance()->GetMenuStyle(&menuStyle);
    m_savePath->setStyleSheet(
        menuStyle + QStringLiteral("QLineEdit{border:1px solid #dedede;border-radius:4px;}"));
    // Needs the label and the edit from BuildForm, and resizes the edit to fit beside the folder
    // text.
    SetSaveFolderText(torrent->GetParentName());
    m_savePath->setText(torrent->GetName());
    m_header->setFixedSize(width(), 30);
    m_list = new TorrentDetailList(this, 40, 40);
    m_list->setObjectName(QStringLiteral("fileList"));
    m_list->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    m_list->SetData(torrent);
    // The list's signals are not connected yet, so the ticks set by SetData have not reached
    // OnSelectChange; the text and the header check box are brought up to date by hand here.
    UpdateSelectionText();
    int selected = 0, total = 0;
    qint64 bytes = 0;
    m_list->GetSelectionInfo(&selected, &total, &bytes);
    // Without the first test an empty torrent would show as fully selected, since 0 equals 0.
    m_checkBox->SetChecked(selected > 0 && selected == torrent->GetChildren().size());
    m_tip = new CTipWindow(this);
    m_tip->UpdatePosition();
    connect(m_list, &CListView::selectChange, this, &TorrentDetailWnd::OnSelectChange);
    connect(m_list, &CListView::shortcutActived, this, &TorrentDetailWnd::OnShortcutActived);
    LayoutTitleBar();
}

// connectSlotsByName at the end matches object names with slots, so "cancel", "download" and
// "checkBox" must exist by then and keep these names. A renamed button would still show but its
// click would do nothing.
void TorrentDetailWnd::BuildForm()
{
    setObjectName(QStringLiteral("TorrentDetailWnd"));
    setStyleSheet(QStringLiteral("#TorrentDetailWnd{background-color: rgb(255, 255, 255);}"));
    resize(600, 500);
    BuildHeader();
    m_savePid = new QLabel(this);
    m_savePid->setObjectName(QStringLiteral("save_pid"));
    m_savePid->setGeometry(20, 45, 120, 30);
    m_savePath = new QLineEdit(this);
    m_savePath->setObjectName(QStringLiteral("save_path"));
    // A starting position; SetSaveFolderText sets the final x and width.
    m_savePath->setGeometry(140, 45, 440, 30);
    m_selected = new QLabel(this);
    m_selected->setObjectName(QStringLiteral("selected"));
    m_selected->setGeometry(20, 440, 321, 32);
    // The selection text carries font tags, which this format renders as colour.
    m_selected->setTextFormat(Qt::RichText);
    m_cancel = AddButton("cancel", QStringLiteral("取消"), QRect(350, 440, 110, 32));
    m_cancel->setStyleSheet(kCancelStyle);
    m_download = AddButton("download", QStringLiteral("开始下载"), QRect(470, 440, 110, 32));
    m_download->setStyleSheet(kDownloadStyle);
    // Bound by name, as a generated form would.
    QMetaObject::connectSlotsByName(this);
}

void TorrentDetailWnd::BuildHeader()
{
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("widget_fileheader"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setStyleSheet(kHeaderStyle);
    m_header->move(0, 85);
    auto *box = new QHBoxLayout(m_header);
    box->setObjectName(QStringLiteral("horizontalLayout_header"));
    box->setContentsMargins(0, 0, 0, 0);
    box->addSpacerItem(Spacer(15));
    m_checkBox = new CheckButton(m_header);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    m_checkBox->setFixedSize(14, 14);
    m_checkBox->SetChecked(false);
    box->addWidget(m_checkBox);
    box->addSpacerItem(Spacer(10));
    auto *name = new QLabel(QStringLiteral("名称"), m_header);
    name->setObjectName(QStringLiteral("labelName"));
    name->setStyleSheet(kHeaderLabelStyle);
    box->addWidget(name, 1);
    auto *size = new QLabel(QStringLiteral("大小"), m_header);
    size->setObjectName(QStringLiteral("labelSize"));
    size->setStyleSheet(kHeaderLabelStyle);
    size->setAlignment(Qt::AlignCenter);
    size->setMinimumWidth(100);
    size->setMaximumWidth(100);
    box->addWidget(size);
    box->addSpacerItem(Spacer(15));
}

QPushButton *
TorrentDetailWnd::AddButton(const char *name, const QString &text, const QRect &geometry)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Splits the row between the folder label and the edit. An empty name falls back to the default
// folder text, and the trailing slash makes the edit read as a sub-folder of it.
void TorrentDetailWnd::SetSaveFolderText(QString folderName)
{
    QString text = QStringLiteral("保存到：")
                   + (folderName.isEmpty() ? QStringLiteral("云下载") : folderName)
                   + QLatin1Char('/');
    int labelWidth = GetTextWidth(text) + 5;
    // The 40 is the margin of 20 on both sides, so at a width of 600 the label may take 280.
    const int limit = (width() - 40) / 2;
    if (limit < labelWidth) {
        // A text 300 wide wants 305, so it is shortened in the middle to 280, keeping its start
        // and the slash. The label becomes 285 wide, the edit starts at 20 + 285 = 305 and gets
        // 600 - 305 - 20 = 275.
        text = ElideText(text, Qt::ElideMiddle, limit);
        labelWidth = limit + 5;
    }
    m_savePid->setText(text);
    m_savePid->setFixedWidth(labelWidth);
    const int editX = m_savePid->x() + labelWidth;
    m_savePath->move(editX, m_savePath->y());
    m_savePath->setFixedWidth(width() - editX - 20);
}

// Asks the list for fresh totals instead of counting changes, so it can be called at any time once
// the list exists.
void TorrentDetailWnd::UpdateSelectionText()
{
    int selected = 0, total = 0;
    qint64 bytes = 0;
    m_list->GetSelectionInfo(&selected, &total, &bytes);
    m_selected->setText(QStringLiteral("已经选择<font color=\"#FF0000\">%1/%2</font>个，总共<font "
                                       "color=\"#FF0000\">%3</font>")
                            .arg(selected)
                            .arg(total)
                            .arg(CUtility::FormatSize(bytes)));
}

void TorrentDetailWnd::LayoutTitleBar()
{
    CBaseDialog::LayoutTitleBar();
    // A call made before the constructor has created the list does the base part alone.
    if (!m_list)
        return;
    // The list fills the gap between the header and the buttons, less 20: with the header ending
    // at 115 and the buttons at 440 it is 305 high.
    const int top = m_header->y() + m_header->height();
    m_list->setGeometry(0, top, width() - 1, m_download->y() - top - 20);
    m_list->UpdateLayout();
}

void TorrentDetailWnd::resizeEvent(QResizeEvent *event)
{
    CBaseDialog::resizeEvent(event);
    LayoutTitleBar();
}

// The list decides what the header shows: unticking one file clears the box even if the user had
// ticked it for all.
void TorrentDetailWnd::OnSelectChange(bool allSelected, int)
{
    m_checkBox->SetChecked(allSelected);
    UpdateSelectionText();
}

void TorrentDetailWnd::on_checkBox_clicked()
{
    m_list->SelectAll(m_checkBox->IsChecked(), true);
}

void TorrentDetailWnd::OnShortcutActived(QKeyEvent *, int id)
{
    // Shortcuts that arrive while the window is hidden must not change its selection.
    if (!isVisible())
        return;
    switch (id) {
    case SelectAll:
        m_list->SelectAll(true, true);
        break;
    case Up:
        m_list->SelectPrevious(false, 1);
        break;
    case Down:
        m_list->SelectNext(false, 1);
        break;
    // The Shift ids make the same one-row move as the plain ones, with true as the first argument.
    case ShiftUp:
        m_list->SelectPrevious(true, 1);
        break;
    case ShiftDown:
        m_list->SelectNext(true, 1);
        break;
    default:
        break;
    }
}

void TorrentDetailWnd::on_cancel_clicked()
{
    reject();
}

void TorrentDetailWnd::OnReturnPressed()
{
    on_download_clicked();
}

// Both the button and Return end here. An empty selection is stopped before any request is made.
void TorrentDetailWnd::on_download_clicked()
{
    QStringList ids;
    m_list->GetSelectedItems(&ids);
    if (ids.isEmpty()) {
        ShowTip(QStringLiteral("请选择要下载的文件"), CTipWindow::Warning);
        return;
    }
    QString error;
    if (AddBtTask(ids, error)) {
        accept();
        return;
    }
    // error stays empty when the reply gave no reason, and then the general text is shown.
    ShowTip(error.isEmpty() ? QStringLiteral("添加BT任务失败") : error, CTipWindow::Error);
}

void TorrentDetailWnd::ShowTip(const QString &text, int kind)
{
    m_tip->SetText(text, kind);
    m_tip->ShowTip();
}
