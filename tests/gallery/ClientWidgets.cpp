// Gallery entries of the client's widget toolkit.
#include "Gallery.h"
#include "client/widgets/BaseMainWindow.h"
#include "client/widgets/CLabelImage.h"
#include "client/widgets/CMenuWidget.h"
#include "client/widgets/CProgressBar.h"
#include "client/widgets/CScrollTexLabel.h"
#include "client/widgets/CustomButton.h"
#include "client/widgets/ImageButton.h"
#include "client/widgets/MyMenu.h"
#include "client/widgets/QStatusLabel.h"
#include "client/widgets/TriangleTip.h"
#include "client/widgets/myLineEdit.h"
#include "client/widgets/myLineEditWithWarning.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/WidgetHooks.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// A stand-in user picture.
QPixmap Face()
{
    // A new pixmap holds undefined pixels, so the gradient fill covers the full 96 by 96 rectangle
    // before the text goes on top.
    QPixmap face(96, 96);
    QPainter painter(&face);
    QLinearGradient gradient(0, 0, 96, 96);
    gradient.setColorAt(0, QColor(255, 190, 120));
    gradient.setColorAt(1, QColor(230, 90, 120));
    painter.fillRect(face.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // A pixel size keeps the character at the same scale within the 96 pixel picture whatever the
    // screen's DPI; a point size would vary with it.
    font.setPixelSize(40);
    painter.setFont(font);
    painter.drawText(face.rect(), Qt::AlignCenter, QStringLiteral("云"));
    return face;
}

// Puts two pictures side by side in 60 by 60 boxes. The first is told to scale its contents; the
// second gets a 96 pixel picture with no such call, so fitting it is left to the widget.
QWidget *Pictures()
{
    QWidget *panel = Gallery::Panel(220, 100);
    auto *logo = new ImageButton(panel);
    logo->setPixmap(WidgetHooks::Image(QStringLiteral("app")));
    logo->setScaledContents(true);
    logo->setGeometry(20, 20, 60, 60);
    auto *face = new CLabelImage(panel);
    face->setPixmap(Face());
    face->setGeometry(120, 20, 60, 60);
    return panel;
}

QWidget *CustomButtons()
{
    QWidget *panel = Gallery::Panel(420, 60);
    int x = 16;
    // Places buttons from left to right. x is captured by reference, so a call moves the start of
    // the next button: one 80 wide at 16 puts the next at 16 + 80 + 10 = 106. The width is read
    // here, so AdjustWidth has to run before add.
    auto add = [panel, &x](CustomButton *button) {
        button->setFixedHeight(28);
        button->move(x, 16);
        x += button->width() + 10;
    };
    auto *open = new CustomButton(panel);
    open->SetIcon(QStringLiteral("docx"));
    open->SetText(QStringLiteral("打开文件"));
    open->AdjustWidth();
    add(open);
    auto *elided = new CustomButton(panel);
    elided->SetIcon(QStringLiteral("unknown"));
    elided->SetText(QStringLiteral("下载到本地文件夹并打开所在位置"));
    // The limit is set before AdjustWidth, and add then reads the resulting width to place the
    // next button.
    elided->SetMaxWidth(140);
    elided->AdjustWidth();
    add(elided);
    auto *hovered = new CustomButton(panel);
    hovered->SetText(QStringLiteral("全部取消"));
    hovered->AdjustWidth();
    Gallery::Hover(hovered);
    add(hovered);
    auto *iconOnly = new CustomButton(panel);
    iconOnly->SetIcon(QStringLiteral("label_green"));
    // This one bypasses add, which would force its height to 28. At y 24 and 12 high its centre is
    // at 30, level with the row, whose buttons run from 16 to 44.
    iconOnly->setFixedSize(12, 12);
    iconOnly->move(x, 24);
    return panel;
}

QWidget *MenuRows()
{
    // Three rows at a pitch of 32 fill the 96 pixels; a row is 30 high, which leaves a gap of 2
    // below it.
    QWidget *panel = Gallery::Panel(180, 96);
    const QPixmap icon = WidgetHooks::Image(QStringLiteral("docx"));
    const QStringList texts{
        QStringLiteral("打开"), QStringLiteral("下载"), QStringLiteral("复制链接")};
    for (int i = 0; i < texts.size(); ++i) {
        auto *row = new CMenuWidget(panel);
        row->setStyleSheet(QStringLiteral("background:#ffffff"));
        // The icon goes in by address and is a local, so the pointer is valid only until this
        // function returns. The last row passes null to show a row without an icon.
        row->SetItem(texts[i], i == 2 ? nullptr : &icon);
        row->setGeometry(0, i * 32, 180, 30);
        if (i == 1)
            Gallery::Hover(row);
    }
    return panel;
}

QWidget *HoverMenu()
{
    QWidget *panel = Gallery::Panel(220, 140);
    auto *anchor = new CLabelButton(panel);
    anchor->SetText(QStringLiteral("上传"));
    anchor->SetColors(
        QColor(39, 119, 248), QColor(38, 102, 227), QColor(38, 102, 227), Qt::white, Qt::white);
    anchor->setGeometry(16, 12, 80, 28);
    // The menu is tied to its anchor at construction. The anchor ends at y 12 + 28 = 40 and the
    // menu starts at 42.
    auto *menu = new MyMenu(panel, anchor);
    menu->AddItem(QStringLiteral("上传文件"), 1, QStringLiteral("docx"));
    menu->AddItem(QStringLiteral("上传文件夹"), 2, QStringLiteral("unknown"));
    menu->AddItem(QStringLiteral("新建文件夹"), 3, QStringLiteral("rar"));
    // The height is asked for once the three items are in, so that it can account for them.
    menu->setGeometry(16, 42, 130, menu->GetMenuHeight());
    // Hovering comes last, when the menu already has its items and geometry.
    Gallery::Hover(anchor);
    return panel;
}

QWidget *LineEdits()
{
    QWidget *panel = Gallery::Panel(320, 150);
    const QString style
        = QStringLiteral("QLineEdit{border:1px solid #cecece; padding:0 6px; background:#ffffff;}");
    auto *plain = new myLineEdit(panel);
    plain->setPlaceholderText(QStringLiteral("请输入文件夹名称"));
    plain->setStyleSheet(style);
    plain->setGeometry(20, 20, 280, 30);
    auto *phone = new myLineEditWithWarning(panel);
    phone->setText(QStringLiteral("1380013"));
    phone->setStyleSheet(style);
    phone->setGeometry(20, 100, 280, 30);
    phone->ShowWarning(true);
    auto *tip = new TriangleTip(panel, true);
    // The warning position is read after the field has its text, geometry and warning state,
    // because the tip is placed from it.
    tip->ShowAt(phone->GetWarningPos(), QStringLiteral("手机号码格式不正确"));
    return panel;
}

QWidget *PointerTips()
{
    QWidget *panel = Gallery::Panel(300, 170);
    auto *left = new TriangleTip(panel, false);
    // ShowAt is given global coordinates, so a point chosen inside the panel is mapped first.
    left->ShowAt(panel->mapToGlobal(QPoint(40, 60)), QStringLiteral("密码错误"));
    auto *wrapped = new TriangleTip(panel, false);
    wrapped->ShowAt(panel->mapToGlobal(QPoint(200, 160)),
                    QStringLiteral("验证码已过期，请重新获取后再试"));
    return panel;
}

QWidget *StatusLabels()
{
    QWidget *panel = Gallery::Panel(460, 230);
    // The layout is installed on the panel, and addWidget reparents the labels created without a
    // parent, so the panel owns them.
    auto *layout = new QVBoxLayout(panel);
    auto *failed = new QStatusLabel;
    failed->SetStatus(
        QStringLiteral("下载失败"), QStringLiteral("磁盘空间不足，请清理后重试"), true);
    failed->SetLink(true, QString());
    layout->addWidget(failed);
    auto *waiting = new QStatusLabel;
    waiting->SetStatus(
        QStringLiteral("等待中"),
        QStringLiteral("/home/user/下载/二〇二四年度项目资料/会议记录/第三季度.docx"),
        false);
    layout->addWidget(waiting);
    auto *detailOnly = new QStatusLabel;
    detailOnly->SetStatus(QString(), QStringLiteral("已完成 128 个文件，共 3.2 GB"), false);
    detailOnly->SetLink(true, QStringLiteral("打开"));
    layout->addWidget(detailOnly);
    // 0.35 is an ordinary fraction with a matching label; 1.2 lies above 1 and shows what the bar
    // does with a value past the end, without text.
    for (double value : {0.35, 1.2}) {
        auto *bar = new CProgressBar(panel);
        bar->SetValue(value);
        bar->setFixedHeight(14);
        if (value < 1)
            bar->setText(QStringLiteral("35%"));
        layout->addWidget(bar);
    }
    auto *scrolling = new CScrollTexLabel(panel);
    scrolling->setFixedHeight(24);
    layout->addWidget(scrolling);
    return panel;
}

QWidget *MainWindow()
{
    auto *window = new BaseMainWindow;
    auto *central = new QWidget(window);
    // Style sheet id selectors match on the object name, so it is set before SetBackgroundStyle
    // receives the widget.
    central->setObjectName(QStringLiteral("mainPanel"));
    window->setCentralWidget(central);
    window->SetBackgroundStyle(central);
    window->resize(720, 440);
    return window;
}
} // namespace

VYN_GALLERY("pictures", Pictures);
VYN_GALLERY("custombutton", CustomButtons);
VYN_GALLERY("menurows", MenuRows);
VYN_GALLERY("hovermenu", HoverMenu);
VYN_GALLERY("lineedits", LineEdits);
VYN_GALLERY("pointertips", PointerTips);
VYN_GALLERY("statuslabels", StatusLabels);
VYN_GALLERY("basemainwindow", MainWindow);
