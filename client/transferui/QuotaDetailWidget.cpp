/*
 * Lays out a fixed set of labels and then fills them from one quota record, growing downwards by a
 * row for each package. BuildForm creates the labels under object names and Init finds them again
 * by those names, so a name must be changed in both places. The summary block at the bottom is a
 * child widget of its own, which lets Init push it below the last row in one move.
 */
#include "QuotaDetailWidget.h"

#include "client/records/QuotaInfo.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/TextMeasures.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"

#include <QFrame>
#include <QLabel>

namespace {
const QString kLineStyle = QStringLiteral("border:1px solid #dedede;");
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// The parent owns the label, so callers may drop the returned pointer; it is there for chaining an
// alignment or a style.
QLabel *Label(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

void Line(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(kLineStyle);
    line->setGeometry(geometry);
}
} // namespace

// BuildForm must come first, since Init dereferences the help button and the labels it looks up.
// The quota is read here and its pointer is not kept, but it must not be null.
QuotaDetailWidget::QuotaDetailWidget(QWidget *parent, QuotaInfo *quota)
    : QWidget(parent)
{
    BuildForm();
    Init(*quota);
    connect(m_help, &CLabelButton::clicked, this, &QuotaDetailWidget::OnBtnClick);
}

QString QuotaDetailWidget::HelpUrl()
{
    return ServiceHosts::Url(ServiceHosts::kWeb, QStringLiteral("/?ct=help&ac=offline_quota"));
}

void QuotaDetailWidget::BuildForm()
{
    setObjectName(QStringLiteral("QuotaDetailWidget"));
    resize(290, 300);
    Label(this, "title", QStringLiteral("本月配额明细"), QRect(20, 20, 141, 16));
    Label(this, "type", QStringLiteral("配额类型"), QRect(20, 50, 71, 16));
    Label(this, "surplus_tip", QStringLiteral("本项剩余/总配额"), QRect(150, 50, 121, 20))
        ->setAlignment(kRight);
    Line(this, "line", QRect(1, 70, 288, 1));
    m_help = new CLabelButton(this);
    m_help->setObjectName(QStringLiteral("help"));
    m_help->setGeometry(256, 20, 14, 14);
    auto *summary = new QWidget(this);
    summary->setObjectName(QStringLiteral("widget"));
    summary->setGeometry(0, 180, 291, 121);
    Line(summary, "line_2", QRect(20, 3, 260, 1));
    Label(summary, "total_tip", QStringLiteral("本月总配额"), QRect(20, 14, 81, 16))
        ->setStyleSheet(QStringLiteral("color:red;"));
    Label(summary, "total", QString(), QRect(110, 14, 161, 20))->setAlignment(kRight);
    Label(summary, "use_tip", QStringLiteral("已使用配额"), QRect(20, 44, 81, 16))
        ->setStyleSheet(QStringLiteral("color:#2777f8;"));
    Label(summary, "use", QString(), QRect(110, 44, 161, 20))->setAlignment(kRight);
    Line(summary, "line_3", QRect(20, 71, 260, 1));
    Label(summary, "surplus", QString(), QRect(20, 80, 260, 20))->setAlignment(kRight);
}

void QuotaDetailWidget::Init(const QuotaInfo &quota)
{
    m_help->SetBackgroundImages(
        QStringLiteral("Help"), QStringLiteral("Help_blue"), QStringLiteral("Help_blue"));
    auto *summary = findChild<QWidget *>(QStringLiteral("widget"));
    summary->findChild<QLabel *>(QStringLiteral("total"))->setText(QString::number(quota.count));
    // The used count is derived: a total of 10 with 3 remaining shows 7.
    summary->findChild<QLabel *>(QStringLiteral("use"))
        ->setText(QString::number(quota.count - quota.surplus));
    summary->findChild<QLabel *>(QStringLiteral("surplus"))
        ->setText(QStringLiteral("剩余可用配额：%1").arg(quota.surplus));
    const QLabel *surplusTip = findChild<QLabel *>(QStringLiteral("surplus_tip"));
    // The count column takes its left edge and width from the heading above it, so moving
    // "surplus_tip" moves the numbers along.
    const int x = surplusTip->x();
    // The first row starts 10 below the rule, at 70 + 10 = 80. With a font height of 16 the step
    // is 26, so two packages leave y at 132.
    int y = findChild<QFrame *>(QStringLiteral("line"))->y() + 10;
    const int step = GetAppFontHeight() + 10;
    for (const QuotaPackage &package : quota.packages) {
        // These rows need no show() because Init runs in the constructor, before the widget is
        // visible; children added to a visible parent would stay hidden.
        auto *name = new QLabel(package.name, this);
        name->adjustSize();
        name->move(20, y);
        auto *counts
            = new QLabel(QStringLiteral("%1/%2").arg(package.surplus).arg(package.count), this);
        counts->setAlignment(kRight);
        counts->setGeometry(x, y, surplusTip->width(), name->height());
        y += step;
    }
    // y is now the first free position. At 132 the block of height 121 gives a widget height of
    // 132 + 121 - 1 = 252; without packages it moves up to 80.
    summary->move(summary->x(), y);
    setFixedSize(width(), summary->y() + summary->height() - 1);
}

void QuotaDetailWidget::OnBtnClick()
{
    if (sender() == m_help)
        OpenUrl(HelpUrl(), QString());
}
