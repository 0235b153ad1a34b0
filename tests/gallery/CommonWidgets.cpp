// Gallery entries of the shared window bases, message box, toast and buttons.
#include "Gallery.h"
#include "client/widgets/CustomButton.h"
#include "client/widgets/myLineEdit.h"
#include "common/widgets/CBaseDialog.h"
#include "common/widgets/CBaseWnd.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"

#include <QGridLayout>
#include <QLabel>

namespace {
const QString kAgreement = QStringLiteral("《Vyn用户分享服务协议》");

// The size is fixed at 90 by 30, and the dialogs below use those numbers when they position the
// buttons. A caller that needs another width sets it afterwards, as ToolWindow does.
CLabelButton *BlueButton(QWidget *parent, const QString &text)
{
    auto *button = new CLabelButton(parent);
    button->SetText(text);
    button->SetColors(
        QColor(39, 119, 248), QColor(38, 102, 227), QColor(38, 102, 227), Qt::white, Qt::white);
    button->setFixedSize(90, 30);
    return button;
}

// Differs from BlueButton in also setting border colours. Callers may call SetColors again to
// replace the fill and text colours, as the document button in LabelButtons does.
CLabelButton *WhiteButton(QWidget *parent, const QString &text)
{
    auto *button = new CLabelButton(parent);
    button->SetText(text);
    button->SetColors(Qt::white,
                      QColor(0x00, 0x73, 0xff),
                      QColor(0x00, 0x73, 0xff),
                      QColor(0x55, 0x55, 0x55),
                      Qt::white);
    button->SetBorderColors(QColor(0xce, 0xce, 0xce), QColor(0x00, 0x73, 0xff));
    button->setFixedSize(90, 30);
    return button;
}

// The one flag drives both the bottom bar and the checked state, so an unchecked tab is built
// without the bar.
CLabelButton *Tab(QWidget *parent, const QString &text, bool checked)
{
    auto *tab = new CLabelButton(parent);
    tab->SetText(text);
    tab->SetColors(Qt::transparent,
                   QColor(0xee, 0xf3, 0xfe),
                   QColor(0xee, 0xf3, 0xfe),
                   QColor(0x55, 0x55, 0x55),
                   QColor(39, 119, 248));
    tab->SetBottomBar(checked);
    tab->SetChecked(checked);
    tab->setFixedSize(90, 34);
    return tab;
}

QWidget *LabelButtons()
{
    // The grid has three rows of four: filled buttons in their states, then tabs with and without
    // badges, then the ways of combining icon and text.
    QWidget *panel = Gallery::Panel(520, 300);
    auto *grid = new QGridLayout(panel);
    grid->addWidget(BlueButton(panel, QStringLiteral("确定")), 0, 0);
    CLabelButton *hovered = BlueButton(panel, QStringLiteral("悬停"));
    Gallery::Hover(hovered);
    grid->addWidget(hovered, 0, 1);
    CLabelButton *disabled = BlueButton(panel, QStringLiteral("不可用"));
    disabled->SetEnabled(false);
    grid->addWidget(disabled, 0, 2);
    grid->addWidget(WhiteButton(panel, QStringLiteral("取消")), 0, 3);

    grid->addWidget(Tab(panel, QStringLiteral("我的文件"), true), 1, 0);
    grid->addWidget(Tab(panel, QStringLiteral("传输列表"), false), 1, 1);
    auto *badge = Tab(panel, QStringLiteral("消息"), false);
    // Counts of 7 and 128 show the badge with one digit and with three.
    badge->SetBadgeCount(7);
    grid->addWidget(badge, 1, 2);
    auto *many = Tab(panel, QStringLiteral("下载"), false);
    many->SetBadgeCount(128);
    grid->addWidget(many, 1, 3);

    auto *leading = WhiteButton(panel, QStringLiteral("文档"));
    leading->SetBackgroundImages("docx", "docx", "docx");
    // Replaces the fill and text colours set by WhiteButton; its border colours are not passed
    // again.
    leading->SetColors(Qt::white,
                       QColor(0xf0, 0xf4, 0xff),
                       QColor(0xe0, 0xea, 0xff),
                       QColor(0x55, 0x55, 0x55),
                       QColor(39, 119, 248));
    grid->addWidget(leading, 2, 0);
    // Built without a helper because it sets text colours alone and no fill.
    auto *trailing = new CLabelButton(panel);
    trailing->SetText(QStringLiteral("蓝色标签"));
    trailing->SetIcons("label_blue", "label_blue", "label_blue");
    trailing->SetTextColors(QColor(0x55, 0x55, 0x55), QColor(39, 119, 248));
    trailing->setFixedSize(100, 30);
    grid->addWidget(trailing, 2, 1);
    auto *iconOnly = new CLabelButton(panel);
    iconOnly->SetIconOnly("code", "code", "code");
    iconOnly->SetColors(
        Qt::white, QColor(0xf5, 0xf5, 0xf5), QColor(0xee, 0xee, 0xee), Qt::black, Qt::black);
    // An 18 pixel icon in a 34 by 30 button leaves 8 pixels at the sides and 6 above and below
    // when centred.
    iconOnly->SetIconSize(18);
    iconOnly->setFixedSize(34, 30);
    grid->addWidget(iconOnly, 2, 2);
    auto *vertical = new CLabelButton(panel);
    vertical->SetVerticalStyle("xlsx", "xlsx", "xlsx");
    vertical->SetColors(Qt::white,
                        QColor(0xf0, 0xf4, 0xff),
                        QColor(0xe0, 0xea, 0xff),
                        QColor(0x55, 0x55, 0x55),
                        QColor(39, 119, 248));
    vertical->SetBorderColors(QColor(0xe5, 0xe5, 0xe5), QColor(39, 119, 248));
    // The icon takes 28 of the 76 pixels in height, leaving 48 for the text and the spacing around
    // it.
    vertical->SetIconSize(28);
    vertical->SetText(QStringLiteral("表格"));
    vertical->setFixedSize(70, 76);
    grid->addWidget(vertical, 2, 3);
    return panel;
}

// The boxes without text get a fixed 16 by 16 size. Those with text call AdjustWidth after
// setText, since the width has to follow from the text.
QWidget *CheckButtons()
{
    QWidget *panel = Gallery::Panel(320, 90);
    auto *grid = new QGridLayout(panel);
    auto *empty = new CheckButton(panel);
    empty->setFixedSize(16, 16);
    grid->addWidget(empty, 0, 0);
    auto *ticked = new CheckButton(panel);
    ticked->setFixedSize(16, 16);
    ticked->SetChecked(true);
    grid->addWidget(ticked, 0, 1);
    auto *remember = new CheckButton(panel);
    remember->setText(QStringLiteral("记住密码"));
    remember->SetChecked(true);
    remember->AdjustWidth();
    grid->addWidget(remember, 1, 0);
    auto *autoLogin = new CheckButton(panel);
    autoLogin->setText(QStringLiteral("自动登录"));
    autoLogin->AdjustWidth();
    grid->addWidget(autoLogin, 1, 1);
    return panel;
}

QWidget *Dialog()
{
    auto *dialog = new CBaseDialog;
    dialog->resize(420, 220);
    dialog->SetTitle(QStringLiteral("新建文件夹"));
    dialog->HideTitleButtons(false, false, false);
    auto *edit = new myLineEdit(dialog);
    edit->setText(QStringLiteral("2024年旅行照片"));
    edit->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #cecece; padding:0 6px;}"));
    edit->setGeometry(30, 80, 360, 32);
    auto *ok = BlueButton(dialog, QStringLiteral("确定"));
    // Keeps a margin of 16 at the right and bottom: x is 420 - 16 - 90 = 314, and y is 220 - 46 =
    // 174, so the 30 pixel button ends at 204. These numbers repeat the dialog's and the button's
    // size and must change with them.
    ok->move(420 - 16 - 90, 220 - 46);
    auto *cancel = WhiteButton(dialog, QStringLiteral("取消"));
    // Placed from the other button, 10 pixels to its left: 314 - 10 - 90 = 214.
    cancel->move(ok->x() - 10 - 90, ok->y());
    return dialog;
}

QWidget *PopupDialog()
{
    auto *dialog = new CBaseDialog;
    dialog->resize(360, 160);
    dialog->SetCloseButtonStyle(true, false);
    // The title bar is laid out by hand once the dialog has its size and its close button style,
    // so that the pass sees both.
    dialog->LayoutTitleBar();
    auto *text = new QLabel(QStringLiteral("文件已成功保存到网盘"), dialog);
    text->setGeometry(20, 60, 320, 30);
    text->setAlignment(Qt::AlignCenter);
    return dialog;
}

QWidget *ToolWindow()
{
    auto *wnd = new CBaseWnd;
    wnd->resize(480, 300);
    wnd->SetTitle(QStringLiteral("选择保存位置"));
    wnd->HideTitleButtons(true, false, false);
    auto *path = new CustomButton(wnd);
    path->SetIcon(QStringLiteral("unknown"));
    path->SetText(QStringLiteral("我的网盘 / 工作资料 / 二〇二四年项目归档"));
    // The path is longer than most button texts, and the limit of 260 is set before AdjustWidth
    // works out the width.
    path->SetMaxWidth(260);
    path->AdjustWidth();
    path->setFixedHeight(28);
    path->move(30, 70);
    auto *ok = BlueButton(wnd, QStringLiteral("保存到此处"));
    // Overrides the 90 pixels from BlueButton to make room for the longer text. The move below
    // must use the same 110: 480 - 16 - 110 = 354.
    ok->setFixedWidth(110);
    ok->move(480 - 16 - 110, 300 - 46);
    return wnd;
}

// The box has no parent, so it is a window of its own and nothing here deletes it. Returning the
// concrete type lets the entries go on configuring it.
MyMessageBox *MessageBox(const QString &text)
{
    return new MyMessageBox(nullptr, QStringLiteral("提示"), text);
}

QWidget *AgreementBox(bool cleared)
{
    MyMessageBox *box = MessageBox(QStringLiteral("确定要分享选中的3个文件吗？"));
    box->SetTipText(QStringLiteral("分享后，获得链接的人都可以查看这些文件"));
    box->SetAgreement(kAgreement, QStringLiteral("http://www.vyn.example/agreement/share"));
    if (cleared) {
        // The tick box is found by object name, so this string must match the name the message box
        // gives it. The lookup follows SetAgreement, and the tick is cleared before confirming.
        auto *tick = box->findChild<CheckButton *>(QStringLiteral("tickBox"));
        tick->SetChecked(false);
        // Calls the handler directly instead of simulating a click; the box is then returned in
        // the state that confirming without the tick leaves it in.
        box->onConfirm();
    }
    return box;
}

// Returns the panel and not the toast, which is its child and goes with it. The text and kind are
// set before ShowTip, so the toast appears with its content in place.
QWidget *Toast(const QString &text, int kind)
{
    QWidget *panel = Gallery::Panel(620, 140);
    auto *tip = new CTipWindow(panel);
    tip->SetText(text, kind);
    tip->ShowTip();
    return panel;
}
} // namespace

VYN_GALLERY("labelbutton", LabelButtons);
VYN_GALLERY("checkbutton", CheckButtons);
VYN_GALLERY("basedialog", Dialog);
VYN_GALLERY("basedialog_popup", PopupDialog);
VYN_GALLERY("basewnd", ToolWindow);
// MessageBox takes a text, so a lambda without arguments wraps it for registration.
VYN_GALLERY("messagebox", [] { return MessageBox(QStringLiteral("确定要删除选中的文件吗？")); });
VYN_GALLERY("messagebox_option", [] {
    MyMessageBox *box = MessageBox(QStringLiteral("文件删除后将移入回收站"));
    box->SetCheckText(QStringLiteral("以后不再提示"));
    box->SetButtonText(QStringLiteral("删除"), QStringLiteral("我再想想"));
    return box;
});
VYN_GALLERY("messagebox_long", [] {
    MyMessageBox *box = MessageBox(
        QStringLiteral("网络连接已断开，正在传输的12个任务已暂停，恢复连接后将自动继续传输，"
                       "请检查网络设置或稍后重试"));
    // Leaves the long message with the confirm button alone.
    box->HideCancelButton();
    return box;
});
VYN_GALLERY("messagebox_agreement", [] { return AgreementBox(false); });
VYN_GALLERY("messagebox_agreement_refused", [] { return AgreementBox(true); });
VYN_GALLERY("toast_info", [] { return Toast(QStringLiteral("已加入下载队列"), CTipWindow::Info); });
VYN_GALLERY("toast_warning",
            [] { return Toast(QStringLiteral("文件名不能包含特殊字符"), CTipWindow::Warning); });
VYN_GALLERY("toast_error", [] { return Toast(QStringLiteral("网络异常"), CTipWindow::Error); });
VYN_GALLERY("toast_success", [] { return Toast(QStringLiteral("复制成功"), CTipWindow::Success); });
VYN_GALLERY("toast_appeal", [] {
    // The text is a sentence followed by five fields, joined by @@@. It is passed on whole, so any
    // splitting is up to the toast.
    return Toast(QStringLiteral("该文件涉嫌违规，已限制分享@@@2003@@@f123@@@a1b2@@@u9@@@违规"),
                 CTipWindow::Error);
});
VYN_GALLERY(
    "toast_docviewer",
    [] {
        QWidget *panel = Gallery::Panel(620, 140);
        auto *tip = new CTipWindow(panel);
        // The Toast helper does not fit here: this entry sets no text or kind, switches to plain
        // texts and asks for the position itself before showing.
        tip->UsePlainTexts();
        tip->UpdatePosition();
        tip->ShowTip();
        return panel;
    },
    Gallery::Program::DocViewer);
// The two literals make one long line, far longer than the other toasts' texts, on the same 620
// pixel panel.
VYN_GALLERY("toast_elided", [] {
    return Toast(
        QStringLiteral("以下文件未能上传：季度报告.docx、会议记录.docx、项目计划.xlsx、")
            + QStringLiteral("设计稿.psd 等共计一百二十八个文件，原因为单个文件超过大小限制"),
        CTipWindow::Warning);
});
