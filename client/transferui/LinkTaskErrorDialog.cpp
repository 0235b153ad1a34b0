/*
 * Shows the links that could not be turned into tasks in a two-column table, link and reason,
 * under a heading with their count. The constructor does all the work in a fixed order: the form
 * is built first, since the later steps use its table and find its heading label by name, then the
 * table is set up and filled. The two buttons reach their slots through their object names. The
 * slots only end the dialog with a result, and acting on it is left to the caller.
 */
#include "LinkTaskErrorDialog.h"

#include "client/records/FailedLink.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

namespace {
const QString kTableStyle = QStringLiteral(
    "#tableView\n{\nborder:1px solid #dddddd;\ngridline-color:#e5e5e5;\n}\nQToolTip\n{\nborder:1px "
    "solid rgb(220, 220, 220);\nbackground-color: #ffffff; \ncolor:#484848;\n}");
const QString kCancelStyle = QStringLiteral(
    "QPushButton{\nopacity: 0.2;\nbackground: #FFFFFF;\nborder: 1px solid #cecece;\nborder-radius: "
    "4px;\ncolor:#555555;\n}\n\nQPushButton:hover{\nborder: none;\nbackground-color: "
    "#2666e3;\ncolor:#ffffff;\n}");
const QString kRetryStyle = QStringLiteral("QPushButton{\nborder-radius:4px;\nbackground-color: "
                                           "#2777f8;\ncolor:#ffffff;\n}\n\nQPushButton:"
                                           "hover{\nbackground-color: #2666e3;\n}");
const QString kScrollStyle = QStringLiteral(
    "QScrollBar{background:transparent; width: 10px;}QScrollBar::handle{background:lightgray; "
    "border:2px solid transparent; border-radius:5px;}QScrollBar::handle:hover{background:gray;}"
    "QScrollBar::sub-line{background:transparent;}QScrollBar::add-line{background:transparent;}");

QPushButton *
Button(QWidget *parent, const char *name, const QString &text, int x, const QString &style)
{
    auto *button = new QPushButton(text, parent);
    // The name is what connects the button: "retry" is matched to on_retry_clicked. Renaming one
    // without the other leaves the button dead, with no compile error.
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, 402, 80, 26);
    button->setStyleSheet(style);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QStandardItem *Cell(const QString &text)
{
    auto *cell = new QStandardItem(text);
    // A long link or reason can be cut off by the column, and the table has no horizontal scroll
    // bar, so the tooltip gives the full text.
    cell->setToolTip(text);
    cell->setTextAlignment(Qt::AlignCenter);
    cell->setEditable(false);
    return cell;
}
} // namespace

// The list must not be null. It is read only during construction and the pointer is not kept, so
// the caller may drop it afterwards.
LinkTaskErrorDialog::LinkTaskErrorDialog(QWidget *parent, const QList<FailedLink> *links)
    : CBaseDialog(parent)
{
    BuildForm();
    // The drawn title stays empty: the heading is the red-marked tip.
    setWindowTitle(QStringLiteral("云下载失败列表"));
    SetUpTable();
    // Replaces the text set in BuildForm; three links give "3个任务创建失败：".
    findChild<QLabel *>(QStringLiteral("tip"))
        ->setText(QStringLiteral("%1个任务创建失败：").arg(links->size()));
    FillTable(*links);
    LayoutTitleBar();
}

void LinkTaskErrorDialog::BuildForm()
{
    setObjectName(QStringLiteral("LinkTaskErrorDialog"));
    setStyleSheet(QStringLiteral("#LinkTaskErrorDialog{background-color: #ffffff;}"));
    resize(680, 456);
    auto *red = new QLabel(this);
    red->setObjectName(QStringLiteral("labelRed"));
    red->setGeometry(20, 47, 16, 16);
    red->setStyleSheet(QStringLiteral("background-color: rgb(255, 0, 0);\nborder-radius:3px;"));
    auto *tip = new QLabel(QStringLiteral("失败的任务列表"), this);
    tip->setObjectName(QStringLiteral("tip"));
    tip->setGeometry(44, 45, 121, 20);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setGeometry(20, 72, 641, 311);
    m_table->setStyleSheet(kTableStyle);
    Button(this, "cancel", QStringLiteral("取消"), 480, kCancelStyle);
    Button(this, "retry", QStringLiteral("重试"), 580, kRetryStyle);
    // Bound by name, as a generated form would.
    QMetaObject::connectSlotsByName(this);
}

void LinkTaskErrorDialog::SetUpTable()
{
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    // The reason column takes whatever width the link column leaves.
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->verticalScrollBar()->setStyleSheet(kScrollStyle);
}

void LinkTaskErrorDialog::FillTable(const QList<FailedLink> &links)
{
    // The view does not own its model, so the dialog is made the parent and frees it. The model in
    // turn owns the cells appended to it.
    m_model = new QStandardItemModel(0, 2, this);
    for (const FailedLink &link : links)
        m_model->appendRow({Cell(link.url), Cell(link.error)});
    m_table->setModel(m_model);
    // Works only after setModel, as the header has no columns before that. With the table 641
    // wide, the link column gets 2 * 641 / 3 = 427.
    m_table->setColumnWidth(0, 2 * m_table->width() / 3);
}

void LinkTaskErrorDialog::on_retry_clicked()
{
    accept();
}

void LinkTaskErrorDialog::on_cancel_clicked()
{
    reject();
}
