/*
 * Frames a list of one transfer task's items with a column header, a select-all box and two action
 * buttons. SetTask chooses the task and passes it to the list, which does the actual work: the
 * buttons and the check box just call into it, and its selectChange signal sets the box in return.
 * Shortcuts from the list are forwarded to the main navigator rather than handled here. Positions
 * are computed in LayoutContent, which runs once at the end of construction and again on each
 * resize.
 */
#include "TranfersDetailWnd.h"

#include "CTransferDetailView.h"
#include "client/core/PageNavigator.h"
#include "client/records/TransferCodes.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace {
// On the header alone, its labels transparent: they would paint the window's
// white or the translucent gradient again over the header.
const QString kHeaderStyle = QStringLiteral(
    "#widget_fileheader{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, "
    "stop:0 rgba(225, 225, 225, 100), stop:1 rgba(225, 225, 225, 100));}\n"
    "QLabel{color:#555555;background-color:transparent;}");

// The header's columns, as wide as the list's.
struct Column
{
    const char *name;
    const char *text;
    int width;
};
// The widths add up to 780. Each must follow the matching column of the list, or the titles drift
// from the values below them.
const Column kColumns[] = {{"labelName", "文件名", 100},
                           {"labelPath", "路径", 200},
                           {"labelSize", "文件大小", 100},
                           {"labelLoaded", "已加载", 100},
                           {"labelState", "状态", 180},
                           {"labelOperation", "操作", 100}};

QSpacerItem *Spacer(int width)
{
    return new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
}
} // namespace

TranfersDetailWnd::TranfersDetailWnd(QWidget *parent)
    : CBaseDialog(parent)
{
    // The header comes first; LayoutContent, called last, uses the buttons, the header and the
    // list without null checks, so all of them must exist by then.
    BuildForm();
    m_export = AddButton("btnExport", QStringLiteral("导出"));
    m_appeal = AddButton("btnAppeal", QStringLiteral("申诉"));
    // Stays hidden until SetTask knows the direction.
    m_appeal->hide();
    m_list = new CTransferDetailView(this);
    m_list->setObjectName(QStringLiteral("detailList"));
    connect(m_list, &CListView::selectChange, this, &TranfersDetailWnd::OnSelectChange);
    connect(m_list, &CListView::shortcutActived, this, &TranfersDetailWnd::OnShortcutActived);
    // A hidden window gets its resize only when shown; the list is filled before that.
    LayoutContent();
}

// Binding by name happens before the two buttons exist and reaches the header's "checkBox"; the
// buttons are connected in AddButton instead.
void TranfersDetailWnd::BuildForm()
{
    setObjectName(QStringLiteral("TransferDetailWnd"));
    setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    resize(888, 661);
    BuildHeader();
    // Bound by name, as a generated form would.
    QMetaObject::connectSlotsByName(this);
}

void TranfersDetailWnd::BuildHeader()
{
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("widget_fileheader"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setStyleSheet(kHeaderStyle);
    auto *box = new QHBoxLayout(m_header);
    box->setObjectName(QStringLiteral("horizontalLayout_header"));
    // Without this the style's default gap between items would shift each title further from its
    // column.
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 0);
    box->addSpacerItem(Spacer(15));
    m_checkBox = new CheckButton(m_header);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    m_checkBox->setFixedSize(14, 14);
    box->addWidget(m_checkBox);
    box->addSpacerItem(Spacer(10));
    auto *icon = new QLabel(m_header);
    icon->setObjectName(QStringLiteral("labelIcon"));
    icon->setFixedSize(22, 22);
    box->addWidget(icon);
    // The titles begin after 15 + 14 + 10 + 22 = 61 pixels, so the second column starts at 161.
    // Texts are read as UTF-8 because they are Chinese; the object names are plain Latin.
    for (const Column &column : kColumns) {
        auto *label = new QLabel(QString::fromUtf8(column.text), m_header);
        label->setObjectName(QString::fromLatin1(column.name));
        label->setFixedWidth(column.width);
        label->setAlignment(Qt::AlignCenter);
        box->addWidget(label);
    }
    box->addSpacerItem(Spacer(15));
    // Takes up the spare width, so the fixed columns stay at the left when the window grows.
    box->addStretch();
}

CLabelButton *TranfersDetailWnd::AddButton(const char *name, const QString &text)
{
    auto *button = new CLabelButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->SetText(text);
    button->SetBorderColors(QColor(0xce, 0xce, 0xce), QColor(0x00, 0x73, 0xff));
    button->SetColors(Qt::white,
                      QColor(0x00, 0x73, 0xff),
                      QColor(0x00, 0x73, 0xff),
                      QColor(0x55, 0x55, 0x55),
                      Qt::white);
    connect(button, &CLabelButton::clicked, this, &TranfersDetailWnd::OnBtnClick);
    return button;
}

// May be called again for another task: the list is reloaded and the appeal button shown or hidden
// anew. Any direction other than download shows it.
void TranfersDetailWnd::SetTask(QString taskId, int direction)
{
    m_taskId = taskId;
    m_direction = direction;
    m_list->ShowTask(taskId, direction);
    m_appeal->setVisible(direction != TRANSFER_DOWNLOAD);
}

void TranfersDetailWnd::OnBtnClick()
{
    // The base handler runs first for each click. Below, sender() tells the two buttons apart; in
    // a call made outside a signal it is null and neither action runs.
    CBaseDialog::OnBtnClick();
    if (sender() == m_appeal)
        m_list->AppealSelected();
    else if (sender() == m_export)
        m_list->ExportErrorList();
}

// A partial selection clears the box, so its next click asks for all rows again.
void TranfersDetailWnd::OnSelectChange(bool allSelected, int)
{
    m_checkBox->SetChecked(allSelected);
}

void TranfersDetailWnd::on_checkBox_clicked()
{
    m_list->SelectAll(m_checkBox->IsChecked(), true);
}

void TranfersDetailWnd::OnShortcutActived(QKeyEvent *, int id)
{
    if (!isVisible())
        return;
    // Without a navigator the shortcut is dropped.
    if (PageNavigator *window = PageNavigator::Instance())
        window->ActivateShortcut(id);
}

void TranfersDetailWnd::resizeEvent(QResizeEvent *event)
{
    CBaseDialog::resizeEvent(event);
    LayoutContent();
}

// At 888 by 661 the header is 873 wide and the list 883 by 526, ending at 645 and leaving 16
// below. The list starts at 119, one pixel above the header's lower edge.
void TranfersDetailWnd::LayoutContent()
{
    m_export->setGeometry(10, 50, 75, 26);
    m_appeal->setGeometry(95, 50, 75, 26);
    m_header->setGeometry(0, 85, width() - 15, 35);
    m_list->setGeometry(0, 119, width() - 5, height() - 135);
    m_list->UpdateLayout();
    LayoutTitleBar();
}
