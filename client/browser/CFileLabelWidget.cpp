/*
 * Shows the labels in a fixed pool of rows, with one more row at the end that opens a menu of
 * those that did not fit. LoadLabels gets the list, SetLabels assigns it to rows and counts them
 * in m_filled, and UpdateLayout then shows as many as the height allows. A click on a row leaves
 * as showStar or showLabel, or opens the menu. Adding, editing and deleting all end in
 * ReportLabelResult, which refreshes the file page on success.
 */
#include "CFileLabelWidget.h"

#include "client/api/Requester.h"
#include "client/browser/LableEditWnd.h"
#include "client/browser/MoreLabeWnd.h"
#include "client/core/DataCenter.h"
#include "client/core/PageRefresher.h"
#include "client/core/WindowNotices.h"
#include "client/records/LabelInfo.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/NaviatorItem.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/MyMessageBox.h"

#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

namespace {
const QString kStarId = QStringLiteral("0");
// SetLabels gives this id to the last row, and onChildItemSelected knows the row by it.
const QString kMoreId = QStringLiteral("1");
// A refused delete without a reason of its own.
const char *const kDeleteFailed = "删除失败";

void SetEyeImages(CLabelButton *button, const QString &name)
{
    button->SetBackgroundImages(
        name, name + QStringLiteral("_blue"), name + QStringLiteral("_blue"));
}
} // namespace

// An empty error means success. Only then are the cached folder nodes dropped, and before the
// refresh, so the page is not filled again from nodes with the old labels. Both instances may be
// null and are tested before use.
void ReportLabelResult(const QString &error, const QString &success)
{
    WindowNotices *notices = WindowNotices::Instance();
    if (!error.isEmpty()) {
        if (notices)
            notices->ShowNotifyMessage(error, 2);
        return;
    }
    DataCenter::GetInstance()->ClearDirNodes();
    if (PageRefresher *pages = PageRefresher::Instance())
        pages->RefreshFilePage();
    if (notices)
        notices->ShowNotifyMessage(success, 3);
}

CFileLabelWidget::CFileLabelWidget(QWidget *parent)
    : QWidget(parent)
{
    // Runs to kLabelRows inclusive, which makes kLabelRows + 1 rows. The last is the "更多" row, has
    // label mode off, and is addressed as m_rows[kLabelRows] from here on.
    for (int i = 0; i <= kLabelRows; ++i) {
        auto *row = new NaviatorItem(this);
        row->SetRadius(0);
        row->hide();
        row->SetLabelMode(i < kLabelRows);
        connect(row, &NaviatorItem::selected, this, &CFileLabelWidget::onChildItemSelected);
        connect(row, &NaviatorItem::editClicked, this, &CFileLabelWidget::onEditClicked);
        connect(row, &NaviatorItem::deleteClicked, this, &CFileLabelWidget::onDeleteClicked);
        m_rows.append(row);
    }
    m_title = new CTextLabel(this);
    m_title->setText(QStringLiteral("标签"));
    m_hideToggle = new CLabelButton(this);
    m_hideToggle->setObjectName(QStringLiteral("hideToggle"));
    m_hideToggle->SetText(QStringLiteral("隐藏"));
    m_hideToggle->SetIconSize(14);
    SetEyeImages(m_hideToggle, QStringLiteral("eye_open"));
    connect(m_hideToggle, &CLabelButton::clicked, this, &CFileLabelWidget::onClicked);
    m_addButton = new CLabelButton(this);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_addButton->SetText(QStringLiteral("添加"));
    m_addButton->SetBorderColors(QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x73, 0xFF));
    m_addButton->SetColors(QColor(0xFF, 0xFF, 0xFF),
                           QColor(0x00, 0x73, 0xFF),
                           QColor(0x00, 0x73, 0xFF),
                           QColor(0x55, 0x55, 0x55),
                           Qt::white);
    connect(m_addButton, &CLabelButton::clicked, this, &CFileLabelWidget::onClicked);
    // Comes last because UpdateLayout places the title and both buttons, which must exist by then.
    LoadLabels();
}

void CFileLabelWidget::LoadLabels()
{
    QList<LabelInfo> list;
    // A failed request leaves the rows and DataCenter's list as they were.
    if (!Requester::GetInstance()->GetLabelList(&list))
        return;
    DataCenter::GetInstance()->SetLabelList(list);
    SetLabels(list);
    UpdateLayout();
}

void CFileLabelWidget::FillRow(NaviatorItem *row,
                               const LabelInfo &label,
                               const QMap<QString, QString> &icons)
{
    // An unknown colour falls back to the white icon. The icon name is also the row's only record
    // of its colour: EditLabel turns it back into one.
    const QString icon = icons.value(label.color, QStringLiteral("label_white"));
    row->SetIcon(icon);
    row->SetSelectedIcon(icon);
    row->setText(label.name);
    row->SetId(label.id);
}

// Rows are filled in the order star, default labels, other labels. The list is a copy because the
// star is taken out of it, while m_labels keeps the full list for GetHiddenLabels. With a star,
// two default labels and three others, and rows enough, they take rows 0, 1 to 2 and 3 to 5, and
// m_filled becomes 6.
void CFileLabelWidget::SetLabels(QList<LabelInfo> list)
{
    m_labels = list;
    for (NaviatorItem *row : m_rows) {
        row->SetIcon(QString());
        row->SetSelectedIcon(QString());
        row->setText(QString());
        row->SetId(QString());
        row->setToolTip(QString());
    }
    int next = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].id != kStarId)
            continue;
        NaviatorItem *star = m_rows[0];
        star->SetIcon(QStringLiteral("Star_blue"));
        star->SetSelectedIcon(QStringLiteral("Star_blue"));
        star->setText(list[i].name);
        star->SetRadius(0);
        star->SetId(kStarId);
        star->SetLabelMode(false);
        list.removeAt(i);
        next = 1;
        // The loop has to end here, as removeAt has shifted the entries behind i.
        break;
    }
    const QMap<QString, QString> icons = DataCenter::GetInstance()->GetLabelColorIcons();
    QList<LabelInfo> others;
    for (const LabelInfo &label : qAsConst(list)) {
        if (label.is_default != 1) {
            others.append(label);
            continue;
        }
        // Labels beyond the last row are left out here but remain in m_labels, from which the menu
        // is built.
        if (next < kLabelRows)
            FillRow(m_rows[next++], label, icons);
    }
    for (const LabelInfo &label : qAsConst(others)) {
        if (next >= kLabelRows)
            break;
        m_rows[next]->setToolTip(label.name);
        FillRow(m_rows[next++], label, icons);
    }
    m_filled = next;
    NaviatorItem *more = m_rows[kLabelRows];
    more->SetIcon(QStringLiteral("label_more"));
    more->SetSelectedIcon(QStringLiteral("label_more"));
    more->setText(QStringLiteral("更多"));
    more->SetId(kMoreId);
    m_loaded = true;
}

void CFileLabelWidget::UpdateLayout()
{
    // Without this return, a resize while the labels are hidden would call show() on them again.
    if (!m_rowsVisible)
        return;
    const QRect area = rect();
    m_title->setGeometry(10, 10, 40, 22);
    m_hideToggle->setGeometry(area.left() + 40, 10, 40, 22);
    m_addButton->setGeometry(area.right() - 41, 10, 40, 22);
    // 70 pixels are kept back and the division rounds down. A panel lower than 70 + kRowStep gives
    // zero or less, so no label row is shown.
    m_rowCapacity = (height() - 70) / kRowStep;
    int y = kFirstRowY;
    for (int i = 0; i < kLabelRows; ++i) {
        NaviatorItem *row = m_rows[i];
        row->move(1, y);
        row->setFixedSize(width() - 2, row->height());
        if (i < m_rowCapacity && i < m_filled) {
            row->show();
            // Only shown rows advance y, each by what LayoutChildren returns, so the "更多" row
            // lands right below the last of them.
            y += row->LayoutChildren();
        } else {
            row->hide();
        }
    }
    NaviatorItem *more = m_rows[kLabelRows];
    // With 8 rows filled and room for 5, five labels and this row show; with room for 8 it is
    // hidden.
    if (m_filled > m_rowCapacity) {
        more->move(1, y);
        more->setFixedSize(width() - 2, more->height());
        more->show();
    } else {
        more->hide();
    }
}

void CFileLabelWidget::SetItemsVisible(bool visible)
{
    // Showing turns on unused rows as well. UpdateLayout hides them again, and m_rowsVisible must
    // be true before that call or it would return at once.
    for (NaviatorItem *row : m_rows)
        row->setVisible(visible);
    m_rowsVisible = visible;
    UpdateLayout();
}

void CFileLabelWidget::onChildItemSelected(NaviatorItem *item, bool)
{
    const QString id = item->GetId();
    if (id == kStarId) {
        emit showStar();
    } else if (id == kMoreId) {
        // The row's geometry is in this panel's coordinates, so the panel, not the row, maps it to
        // the screen.
        const QRect geometry = item->geometry();
        onShowMore(mapToGlobal(geometry.bottomRight()));
    } else {
        emit showLabel(id);
    }
}

// Returns the labels whose name is on none of the rows that fit. If four rows fit and there are
// six labels with different names, two come back. Labels are matched by name, so one that shares
// its name with a shown row counts as shown.
QList<LabelInfo> CFileLabelWidget::GetHiddenLabels() const
{
    QStringList shown;
    const int fitting = qMin(m_rowCapacity, kLabelRows);
    for (int i = 0; i < fitting; ++i)
        shown.append(m_rows[i]->text());
    QList<LabelInfo> hidden;
    for (const LabelInfo &label : m_labels) {
        if (!shown.contains(label.name))
            hidden.append(label);
    }
    return hidden;
}

QMenu *CFileLabelWidget::BuildMoreMenu()
{
    const QList<LabelInfo> hidden = GetHiddenLabels();
    if (hidden.isEmpty())
        return nullptr;
    auto *menu = new QMenu(this);
    auto *more = new MoreLabeWnd(menu);
    // A panel of 200 by 100 becomes 202 by 102 here, and the menu around it 204 by 104.
    more->SetLabels(hidden);
    // The panel has no layout, so the menu would give it no size of its own.
    more->setFixedSize(more->width() + 2, more->height() + 2);
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(more);
    menu->addAction(action);
    menu->setObjectName(QStringLiteral("customMenu"));
    menu->setStyleSheet(
        QStringLiteral("#customMenu{margin:0px; background:#ffffff; border:1px solid #cccccc;}"));
    menu->setWindowFlags(menu->windowFlags() | Qt::NoDropShadowWindowHint);
    menu->setFixedSize(more->width() + 2, more->height() + 2);
    connect(more, &MoreLabeWnd::openLable, this, &CFileLabelWidget::OnOpenLable);
    connect(more, &MoreLabeWnd::deleteLable, this, &CFileLabelWidget::OnDeleteLable);
    connect(more, &MoreLabeWnd::editLable, this, &CFileLabelWidget::onEditClicked);
    connect(more, &MoreLabeWnd::hidePannel, this, &CFileLabelWidget::OnHidePannel);
    return menu;
}

void CFileLabelWidget::onShowMore(QPoint pt)
{
    // exec runs its own event loop, so another request can arrive while the menu is open; it is
    // ignored.
    if (m_popup)
        return;
    QMenu *menu = BuildMoreMenu();
    if (!menu)
        return;
    // Set before exec, because OnOpenLable and OnHidePannel close the menu through it while exec
    // runs.
    m_popup = menu;
    const int innerHeight = menu->height() - 2;
    // The two subtractions add up to the menu's full height, so it opens upwards from pt: a menu
    // 104 high with pt.y at 600 starts at 600 - 102 - 2 = 496.
    menu->exec(QPoint(pt.x(), pt.y() - innerHeight - 2));
    delete menu;
    m_popup = nullptr;
}

void CFileLabelWidget::OnOpenLable(QString id)
{
    // Closing ends exec, but onShowMore deletes the menu only after exec has returned, so the
    // panel that sent this signal still exists here.
    if (m_popup)
        m_popup->close();
    emit showLabel(id);
}

void CFileLabelWidget::OnHidePannel()
{
    if (m_popup)
        m_popup->close();
}

void CFileLabelWidget::onClicked()
{
    if (sender() == m_hideToggle) {
        // The button's text is the state: "隐藏" means the rows are showing. It must change together
        // with SetItemsVisible, and a new wording has to be changed in the constructor too.
        if (m_hideToggle->text() == QStringLiteral("隐藏")) {
            SetItemsVisible(false);
            m_hideToggle->SetText(QStringLiteral("显示"));
            SetEyeImages(m_hideToggle, QStringLiteral("eye_close"));
        } else {
            SetItemsVisible(true);
            m_hideToggle->SetText(QStringLiteral("隐藏"));
            SetEyeImages(m_hideToggle, QStringLiteral("eye_open"));
        }
    } else if (sender() == m_addButton) {
        AddLabel();
    }
}

void CFileLabelWidget::AddLabel()
{
    LableEditWnd editor(nullptr, 2);
    // Accepted alone does not mean that the label was added. The editor's message decides, and
    // ReportLabelResult takes an empty one as success.
    if (editor.exec() == QDialog::Accepted)
        ReportLabelResult(editor.GetMessage(), QStringLiteral("添加成功"));
}

void CFileLabelWidget::onEditClicked(NaviatorItem *item)
{
    if (item)
        EditLabel(item);
}

void CFileLabelWidget::EditLabel(NaviatorItem *row)
{
    const QMap<QString, QString> colors = DataCenter::GetInstance()->GetLabelIconColors();
    // Undoes FillRow's mapping from colour to icon; an icon missing from the map gives black.
    const QString color = colors.value(row->GetIcon(), QStringLiteral("#000000"));
    LableEditWnd editor(nullptr, 1);
    editor.SetLabel(row->GetId(), row->text(), color, 0);
    if (editor.exec() == QDialog::Accepted)
        ReportLabelResult(editor.GetMessage(), QStringLiteral("编辑成功"));
}

void CFileLabelWidget::onDeleteClicked(NaviatorItem *item)
{
    if (item)
        DeleteLabel(item);
}

void CFileLabelWidget::DeleteLabel(NaviatorItem *row)
{
    MyMessageBox box(this, QStringLiteral("信息提示"), QStringLiteral("确定要删除该标签吗?"));
    box.SetTipText(QStringLiteral("删除之后不可恢复，并从文件中移除该标签。"));
    if (box.exec() != QDialog::Accepted)
        return;
    QString message;
    // A refusal counts, with or without a reason: only an accepted delete refreshes.
    if (!Requester::GetInstance()->DeleteLabel(row->GetId(), &message) && message.isEmpty())
        message = QString::fromUtf8(kDeleteFailed);
    // The message is empty only after an accepted delete, since a refusal without a reason has
    // been given a text above.
    ReportLabelResult(message, QStringLiteral("删除成功"));
}

void CFileLabelWidget::OnDeleteLable(QString msg)
{
    // msg is taken as the error text, so an empty one reports success and refreshes the page.
    ReportLabelResult(msg, QStringLiteral("删除成功"));
}

void CFileLabelWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(229, 229, 229));
    painter.drawLine(0, 0, width(), 0);
}

void CFileLabelWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Works out the capacity again, so labels move between the panel and the menu as the height
    // changes.
    UpdateLayout();
}
