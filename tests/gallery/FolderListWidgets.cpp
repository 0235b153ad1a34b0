// Gallery entries of the widgets around a folder listing: thumbnail labels,
// the find bar, path bars, column header cells and the empty-list prompt.
#include "Gallery.h"
#include "client/widgets/CFindWnd.h"
#include "client/widgets/CLabelThumb.h"
#include "client/widgets/CPathNavigator.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/OrderTitleItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// A small landscape: sky, sun and hills.
QPixmap Landscape(const QSize &size)
{
    // A new pixmap holds undefined pixels, so the sky fill has to cover the whole rect before
    // anything else is painted.
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(120, 180, 240));
    sky.setColorAt(1, QColor(220, 236, 250));
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 204, 80));
    painter.drawEllipse(QPointF(size.width() * 0.75, size.height() * 0.3),
                        size.height() * 0.12,
                        size.height() * 0.12);
    painter.setBrush(QColor(76, 160, 96));
    // This hill runs from -20% to 70% of the width, and its ellipse reaches below the picture, so
    // just the top of it shows. At 240x120 it spans x -48 to 168 and y 72 to 168, cut off at 120.
    painter.drawEllipse(
        QRectF(-size.width() * 0.2, size.height() * 0.6, size.width() * 0.9, size.height() * 0.8));
    painter.setBrush(QColor(58, 134, 80));
    // Painted last, the darker hill covers the lighter one where they meet: at 240 wide it starts
    // at x 84, while the first one ends at 168.
    painter.drawEllipse(
        QRectF(size.width() * 0.35, size.height() * 0.55, size.width() * 0.9, size.height() * 0.9));
    return picture;
}

CLabelThumb *Thumb(QWidget *parent, const QPixmap &picture)
{
    auto *thumb = new CLabelThumb;
    thumb->setParent(parent);
    thumb->setFixedSize(65, 65);
    thumb->setPixmap(picture);
    return thumb;
}

QWidget *Captioned(QWidget *parent, QWidget *thumb, const QString &text)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QVBoxLayout(cell);
    // Adding the thumb to the layout moves it from the caller's panel to this cell, which then
    // owns and deletes it.
    layout->addWidget(thumb, 0, Qt::AlignHCenter);
    auto *caption = new QLabel(text, cell);
    caption->setStyleSheet(QStringLiteral("color:#888888;"));
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    return cell;
}

QWidget *ThumbLabels()
{
    QWidget *panel = Gallery::Panel(420, 120);
    // The panel's own sheet is kept and extended; setting the new rule alone would drop the
    // panel's grey background.
    panel->setStyleSheet(panel->styleSheet() + QStringLiteral("CLabelThumb{background:#ffffff;}"));
    auto *layout = new QHBoxLayout(panel);
    CLabelThumb *scaled = Thumb(panel, Landscape(QSize(240, 120)));
    layout->addWidget(Captioned(panel, scaled, QStringLiteral("缩小居中")));
    CLabelThumb *video = Thumb(panel, Landscape(QSize(160, 90)));
    video->SetCaption(QStringLiteral("01:42:07"));
    layout->addWidget(Captioned(panel, video, QStringLiteral("视频时长")));
    CLabelThumb *cover = Thumb(panel, Landscape(QSize(120, 120)));
    cover->SetFolderCover(true);
    layout->addWidget(Captioned(panel, cover, QStringLiteral("文件夹封面")));
    CLabelThumb *starred = Thumb(panel, Landscape(QSize(65, 65)));
    starred->SetMarked(true);
    layout->addWidget(Captioned(panel, starred, QStringLiteral("星标")));
    return panel;
}

QWidget *FindBar(bool compact)
{
    const int width = compact ? 245 : 347;
    // Twenty pixels stay free around the bar: the panel is 387x70 for the 347x30 bar and 285x70
    // for the compact 245x30 one.
    QWidget *panel = Gallery::Panel(width + 40, 70);
    auto *bar = new CFindWnd(panel);
    bar->setGeometry(20, 20, width, 30);
    // findChild returns null for an unknown object name, so this depends on CFindWnd naming its
    // edit lineEdit.
    bar->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("报告"));
    bar->SetCompact(compact);
    bar->UpdateLayout();
    bar->SetPosition(QStringLiteral("2/17"));
    bar->show();
    return panel;
}

QWidget *PathBars()
{
    QWidget *panel = Gallery::Panel(520, 110);
    const CPathNavigator::Path three{{QStringLiteral("0"), QStringLiteral("全部文件")},
                                     {QStringLiteral("11"), QStringLiteral("工作资料")},
                                     {QStringLiteral("12"), QStringLiteral("二〇二四年度报告")}};
    const CPathNavigator::Path seven{
        {QStringLiteral("0"), QStringLiteral("全部文件")},
        {QStringLiteral("21"), QStringLiteral("照片")},
        {QStringLiteral("22"), QStringLiteral("旅行")},
        {QStringLiteral("23"), QStringLiteral("云南")},
        {QStringLiteral("24"), QStringLiteral("大理古城与洱海环湖骑行全程记录")},
        {QStringLiteral("25"), QStringLiteral("第三天")},
        {QStringLiteral("26"), QStringLiteral("手机拍摄原图")}};
    auto *upper = new CPathNavigator(panel);
    upper->setGeometry(10, 15, 500, 30);
    upper->SetPath(&three);
    // The longer path gets the shorter bar, seven levels in 400 pixels against three in 500, so
    // the crowded case is pictured too.
    auto *lower = new CPathNavigator(panel);
    lower->setGeometry(10, 60, 400, 30);
    lower->SetPath(&seven);
    return panel;
}

OrderTitleItem *Cell(QWidget *parent, const QString &title, int state, int width)
{
    auto *cell = new OrderTitleItem(parent);
    cell->setFixedSize(width, 32);
    cell->setAlignment(Qt::AlignCenter);
    cell->SetTitle(title);
    cell->SetState(state);
    return cell;
}

QWidget *ColumnHeader()
{
    QWidget *panel = Gallery::Panel(640, 90);
    panel->setStyleSheet(panel->styleSheet()
                         + QStringLiteral("OrderTitleItem{background:#ffffff;}"));
    auto *layout = new QVBoxLayout(panel);
    auto *row = new QHBoxLayout;
    // The four fixed widths add up to 600, which leaves 40 of the panel's 640 pixels for margins
    // and spacing.
    OrderTitleItem *name = Cell(panel, QStringLiteral("文件名"), 1, 240);
    name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(name);
    row->addWidget(Cell(panel, QStringLiteral("大小"), 0, 110));
    OrderTitleItem *type = Cell(panel, QStringLiteral("类型"), -1, 110);
    // The type cell and the time cell after it share state -1, so the pair shows what hovering
    // alone changes.
    Gallery::Hover(type);
    row->addWidget(type);
    row->addWidget(Cell(panel, QStringLiteral("修改时间"), -1, 140));
    layout->addLayout(row);
    OrderTitleItem *hidden = Cell(panel, QStringLiteral("文件名"), -1, 300);
    hidden->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hidden->SetHideMode(true);
    layout->addWidget(hidden);
    return panel;
}

QWidget *EmptyPrompt(bool movie)
{
    // No panel here: the prompt itself is the top-level widget that the gallery deletes, so it
    // needs its own name, sheet and styled background.
    auto *prompt = new CPromptNothing;
    prompt->setObjectName(QStringLiteral("prompt"));
    prompt->setStyleSheet(QStringLiteral("#prompt{background:#ffffff;}"));
    prompt->setAttribute(Qt::WA_StyledBackground);
    // Without the movie the prompt keeps whatever picture and texts it was built with.
    if (movie) {
        prompt->SetMovie(QStringLiteral(":/img/movie/loadding@2x.gif"));
        prompt->SetText(QStringLiteral("没有找到与搜索条件匹配的文件"));
        prompt->SetSubText(QStringLiteral("换个关键字试试\n或者在全部文件中查找"));
    }
    prompt->resize(600, 420);
    prompt->UpdateLayout();
    return prompt;
}
} // namespace

// A factory takes no arguments, so builders with a parameter are wrapped in a lambda. Registration
// happens during static initialisation, before main, and the macro names its variable after the
// line, so two entries cannot share one line.
VYN_GALLERY("thumblabels", ThumbLabels);
VYN_GALLERY("findbar", [] { return FindBar(false); });
VYN_GALLERY("findbar_compact", [] { return FindBar(true); });
VYN_GALLERY("pathbars", PathBars);
VYN_GALLERY("columnheader", ColumnHeader);
VYN_GALLERY("emptyprompt_picture", [] { return EmptyPrompt(false); });
VYN_GALLERY("emptyprompt_animation", [] { return EmptyPrompt(true); });
