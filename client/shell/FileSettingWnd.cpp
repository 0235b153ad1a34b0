#include "FileSettingWnd.h"

#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/records/ShortcutInfo.h"
#include "client/widgets/CShortcutItemUI.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/MyMessageBox.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {
constexpr int kWidth = 809;
constexpr int kHeight = 509;
constexpr int kMargin = 20;
constexpr int kColumnStep = 180;
constexpr int kRowStep = 55;
// Share of a card the dragged copy must cover to take its slot.
constexpr double kOverlap = 0.66;
constexpr double kSortStep = 0.01;

int Area(const QRect &rect)
{
    return rect.isEmpty() ? 0 : rect.width() * rect.height();
}
} // namespace

FileSettingWnd::FileSettingWnd(QWidget *owner)
    : CBaseDialog(owner)
{
    BuildForm();
    SetTitle(QStringLiteral("文件设置"));
    m_toast = new CTipWindow(this);
    m_toast->SetTipSize(330, 35);
    m_toast->hide();
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setText(
        QStringLiteral("对设置添加的分类文件夹进行排序操作，拖拽设置完成以后将自动保存"));
    m_hint->setStyleSheet(QStringLiteral("color:#c5c5c5"));
}

void FileSettingWnd::BuildForm()
{
    setObjectName(QStringLiteral("FileSettingWnd"));
    setFixedSize(kWidth, kHeight);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    m_view->setStyleSheet(QStringLiteral("background:rgb(255,255,255);"));
    m_view->setMinimumSize(511, 213);
    m_scrollArea->setWidget(m_view);
    QString scrollStyle;
    DataCenter::GetInstance()->GetVScrollBarStyle(&scrollStyle);
    m_scrollArea->verticalScrollBar()->setStyleSheet(scrollStyle);
    m_scrollArea->viewport()->setStyleSheet(QStringLiteral("background-color:transparent;"));
}

void FileSettingWnd::ReloadList(bool refetch)
{
    DataCenter *data = DataCenter::GetInstance();
    if (refetch || data->GetShortcuts()->isEmpty()) {
        QList<ShortcutInfo> list;
        QString error;
        if (Requester::GetInstance()->GetShortcutList(&list, &error))
            data->SetShortcuts(list);
    }
    LayoutTitleBar();
}

void FileSettingWnd::LayoutTitleBar()
{
    m_hint->setGeometry(20, 45, width() - 40, 30);
    PlaceCards();
    m_scrollArea->setGeometry(1, 80, width() - 2, height() - 112);
    m_toast->UpdatePosition();
    CBaseDialog::LayoutTitleBar();
}

void FileSettingWnd::PlaceCards()
{
    for (CShortcutItemUI *card : qAsConst(m_cards)) {
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    m_dropIndex = -1;
    const QList<ShortcutInfo> shortcuts = *DataCenter::GetInstance()->GetShortcuts();
    int x = kMargin;
    int y = 0;
    for (const ShortcutInfo &shortcut : shortcuts) {
        auto *card = new CShortcutItemUI(
            m_view, shortcut.name, shortcut.id, shortcut.sort, m_view, m_cards.size());
        connect(card, &CShortcutItemUI::setTop, this, &FileSettingWnd::OnSetTop);
        connect(card, &CShortcutItemUI::closeLabel, this, &FileSettingWnd::OnDelete);
        connect(card, &CShortcutItemUI::dragStart, this, &FileSettingWnd::onDragStart);
        connect(card, &CShortcutItemUI::dragEnd, this, &FileSettingWnd::onDragEnd);
        if (x + CShortcutItemUI::GetItemWidth() + kMargin > width()) {
            y += kRowStep;
            x = kMargin;
        }
        card->move(x, y);
        card->show();
        x += kColumnStep;
        m_cards.append(card);
    }
    m_view->setFixedHeight(m_cards.isEmpty() ? 0 : y + CShortcutItemUI::GetItemHeight());
}

void FileSettingWnd::ShowTip(QString text, int kind)
{
    m_toast->SetText(text, kind);
    m_toast->ShowTip();
}

QRect FileSettingWnd::KeepInView(QRect rect) const
{
    const QRect view = m_view->rect();
    if (rect.right() > view.right())
        rect.moveRight(view.right());
    else if (rect.left() < view.left())
        rect.moveLeft(view.left());
    if (rect.bottom() > view.bottom())
        rect.moveBottom(view.bottom());
    else if (rect.top() < view.top())
        rect.moveTop(view.top());
    return rect;
}

int FileSettingWnd::TargetOf(const QRect &drop) const
{
    for (int i = 0; i < m_cards.size(); ++i) {
        const QRect card = m_cards[i]->geometry();
        const int covered = Area(card.intersected(drop));
        if (covered > kOverlap * Area(card) || covered > kOverlap * Area(drop))
            return i;
    }
    return -1;
}

void FileSettingWnd::onDragStart(int index, CShortcutItemUI *draging, QPoint pt)
{
    const QRect drop = KeepInView(
        QRect(pt, QSize(CShortcutItemUI::GetItemWidth(), CShortcutItemUI::GetItemHeight())));
    draging->move(drop.topLeft());
    // A drag whose first step already reaches another slot still carries the
    // dragged folder there, not the one it lands on.
    if (m_dropIndex < 0 && index >= 0 && index < m_cards.size()) {
        m_cards[index]->SetDragging(true);
        m_dropIndex = index;
    }
    const int target = TargetOf(drop);
    if (target >= 0 && target != m_dropIndex)
        MovePlaceholder(target);
}

void FileSettingWnd::MovePlaceholder(int target)
{
    if (m_dropIndex >= 0) {
        const int step = target > m_dropIndex ? 1 : -1;
        for (int at = m_dropIndex; at != target; at += step)
            m_cards[at]->Swap(m_cards[at + step]);
        m_cards[m_dropIndex]->SetDragging(false);
    }
    m_cards[target]->SetDragging(true);
    m_dropIndex = target;
}

double FileSettingWnd::SortBetween(const QList<double> &sorts, int at)
{
    if (at == 0)
        return sorts.value(1) + kSortStep;
    if (at == sorts.size() - 1)
        return sorts[at - 1] - kSortStep;
    return (sorts[at - 1] + sorts[at + 1]) / 2;
}

void FileSettingWnd::onDragEnd(int index)
{
    const int drop = m_dropIndex;
    m_dropIndex = -1;
    if (drop < 0 || drop == index) {
        if (index >= 0 && index < m_cards.size())
            m_cards[index]->SetDragging(false);
        return;
    }
    CShortcutItemUI *card = m_cards[drop];
    card->SetDragging(false);
    QList<double> sorts;
    for (const CShortcutItemUI *each : qAsConst(m_cards))
        sorts.append(each->GetSort());
    QString error;
    if (Requester::GetInstance()->SortShortcut(card->GetFileId(), SortBetween(sorts, drop), &error))
        Reload();
    else
        ShowTip(error, CTipWindow::Error);
}

void FileSettingWnd::OnSetTop(QString fileId)
{
    QString error;
    if (Requester::GetInstance()->SetShortcutTop(fileId, &error))
        Reload();
    else
        ShowTip(error, CTipWindow::Error);
}

void FileSettingWnd::OnDelete(QString fileId)
{
    MyMessageBox box(
        this, QStringLiteral("信息提示"), QStringLiteral("确认要取消当前分类文件夹？"));
    box.setObjectName(QStringLiteral("removeShortcutBox"));
    box.SetTipText(QStringLiteral("仅取消分类，不会删除文件夹！"));
    if (box.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!Requester::GetInstance()->DeleteShortcut({fileId}, &error)) {
        ShowTip(error, CTipWindow::Error);
        return;
    }
    Reload();
    ShowTip(QStringLiteral("删除成功"), CTipWindow::Success);
}

void FileSettingWnd::Reload()
{
    ReloadList(true);
    emit shortcutsChanged();
}

bool FileSettingWnd::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        // A drop reloads the cards; the old ones live until the next loop.
        const QList<CShortcutItemUI *> cards = m_cards;
        for (CShortcutItemUI *card : cards)
            card->CancelDrag();
    }
    return CBaseDialog::event(event);
}
