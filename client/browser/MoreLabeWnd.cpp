/*
 * Shows labels as rows that flow from left to right and wrap inside a scroll area. SetLabels()
 * replaces the rows and lays them out, and each row's signals lead to the slots here. Opening and
 * editing are only passed on to the owner, while deletion is confirmed, carried out and announced
 * here, in that order.
 */
#include "MoreLabeWnd.h"

#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/records/LabelInfo.h"
#include "client/widgets/NaviatorItem.h"
#include "common/widgets/MyMessageBox.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {
const int kLeft = 20;
const int kRowHeight = 30;
const int kGap = 10;
const int kLineStep = 40;

QString RowIcon(const LabelInfo &label)
{
    if (label.name == QStringLiteral("工作"))
        return QStringLiteral("Job");
    if (label.name == QStringLiteral("个人"))
        return QStringLiteral("Person");
    // Colours are looked up in upper case, so the table's keys must be upper case too. An unlisted
    // colour gets the white icon.
    return DataCenter::GetInstance()->GetLabelColorIcons().value(label.color.toUpper(),
                                                                 QStringLiteral("label_white"));
}
} // namespace

MoreLabeWnd::MoreLabeWnd(QWidget *parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_view(new QWidget)
{
    setObjectName(QStringLiteral("MoreLabeWnd"));
    resize(815, 213);
    setStyleSheet(QStringLiteral("border:1px solid #ffffff;"));
    setWindowTitle(QStringLiteral("Form"));
    m_scroll->setObjectName(QStringLiteral("scrollArea"));
    m_scroll->setGeometry(0, 0, 815, 213);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_view->setObjectName(QStringLiteral("scrollView"));
    m_view->setGeometry(0, 0, 796, 213);
    m_view->setStyleSheet(QStringLiteral("background:rgb(255,255,255);"));
    // The scroll area takes ownership of m_view, which was created without a parent. As the widget
    // is resizable, its width follows the viewport, while UpdateLayout() fixes its height.
    m_scroll->setWidget(m_view);
    QString scrollStyle;
    DataCenter::GetInstance()->GetVScrollBarStyle(&scrollStyle);
    m_scroll->verticalScrollBar()->setStyleSheet(scrollStyle);
    m_scroll->viewport()->setStyleSheet(QStringLiteral("background-color:transparent;"));
}

void MoreLabeWnd::SetLabels(const QList<LabelInfo> &labels)
{
    // Rows are deleted at once, so this must not run while a row still in m_rows is sending a
    // signal, and row pointers obtained earlier become invalid.
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const LabelInfo &label : labels)
        m_rows.append(MakeRow(label));
    UpdateLayout();
}

NaviatorItem *MoreLabeWnd::MakeRow(const LabelInfo &label)
{
    auto *row = new NaviatorItem(m_view);
    row->setText(label.name);
    row->setToolTip(label.name);
    row->SetIcon(RowIcon(label));
    row->SetId(label.id);
    row->SetLabelMode(true);
    row->SetMargins(10, 10);
    row->setFixedWidth(row->GetItemWidth());
    // A child added to a parent that is already visible stays hidden until it is shown.
    row->show();
    connect(row, &NaviatorItem::deleteClicked, this, &MoreLabeWnd::onCloseLabel);
    connect(row, &NaviatorItem::editClicked, this, &MoreLabeWnd::onEditClicked);
    connect(row, &NaviatorItem::selected, this, &MoreLabeWnd::onItemSelected);
    return row;
}

// Depends on the panel's present width and must be run again when that changes. At 815 wide, right
// is 814: rows of 250 start at 20, 280 and 540 (540 + 250 + 20 = 810 fits), and the fourth would
// start at 800, so it wraps to x 20, y 60. The view then becomes 110 high, which leaves 20 below
// the last row.
void MoreLabeWnd::UpdateLayout()
{
    const int right = width() - 1;
    int x = kLeft;
    int y = kLeft;
    for (NaviatorItem *row : qAsConst(m_rows)) {
        const int rowWidth = row->GetItemWidth();
        if (x + rowWidth + 20 > right) {
            x = kLeft;
            y += kLineStep;
        }
        row->setGeometry(x, y, rowWidth, kRowHeight);
        x += rowWidth + kGap;
    }
    m_view->setFixedHeight(y + 50);
}

void MoreLabeWnd::onItemSelected(NaviatorItem *label, bool)
{
    emit openLable(label->GetId());
}

void MoreLabeWnd::onEditClicked(NaviatorItem *label)
{
    emit editLable(label);
}

void MoreLabeWnd::onCloseLabel(NaviatorItem *label)
{
    MyMessageBox box(this, QStringLiteral("信息提示"), QStringLiteral("确定要删除该标签吗?"));
    box.SetTipText(QStringLiteral("删除之后不可恢复，并从文件中移除该标签。"));
    if (box.exec() != 1)
        return;
    QString message;
    if (!Requester::GetInstance()->DeleteLabel(label->GetId(), &message)) {
        // The row stays: the label is still on the service and on its files.
        MyMessageBox refused(this,
                             QStringLiteral("信息提示"),
                             message.isEmpty() ? QStringLiteral("删除失败") : message);
        refused.HideCancelButton();
        refused.exec();
        return;
    }
    // The row leaves m_rows before deleteLable is emitted, so a receiver that calls SetLabels()
    // does not delete it while its own signal is still running. For the same reason it is deleted
    // later, not here.
    m_rows.removeOne(label);
    label->hide();
    label->deleteLater();
    UpdateLayout();
    update();
    emit deleteLable(message);
    // Checked after deleteLable, so rows that a receiver has just put in count.
    if (m_rows.isEmpty())
        emit hidePannel();
}
