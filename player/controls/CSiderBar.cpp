/*
 * Lays out a play list beside a narrow button and passes the user's choice on to DataCenter.
 * Pressing a row sets the current file at once, while SelectNext and SelectPrevious only move the
 * mark until PlaySelected confirms it. The button just emits clickAlbum; SetExpanded is a separate
 * call.
 */
#include "CSiderBar.h"

#include "CLabelButton.h"
#include "CPlayListView.h"
#include "common/widgets/StyledBackground.h"
#include "player/DataCenter.h"

#include <QPainter>

namespace player {

CSiderBar::CSiderBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CSiderBar"));
    // The children do not exist yet, but Qt holds back a hidden widget's resize event until it is
    // shown, so UpdateLayout does not run here.
    resize(235, 523);
    setStyleSheet(QStringLiteral("background-color: #000000;\ncolor:#ffffff;"));
    m_list = new CPlayListView(this, 30, 30);
    m_button = new CLabelButton(this);
    m_button->resize(10, 10);
    m_button->SetBackgroundImages(
        QStringLiteral("right"), QStringLiteral("right"), QStringLiteral("right"));
    m_button->SetTipText(QStringLiteral("收起播放列表"));
    connect(m_list, &CListView::itemSelected, this, &CSiderBar::OnItemSelected);
    connect(m_button, &CLabelButton::clicked, this, &CSiderBar::OnBtnClick);
}

void CSiderBar::SetExpanded(bool expanded)
{
    // Only the state, image and tip change here; the list is shown or hidden at the next
    // UpdateLayout.
    m_expanded = expanded;
    const QString image = expanded ? QStringLiteral("right") : QStringLiteral("left");
    m_button->SetBackgroundImages(image, image, image);
    m_button->SetTipText(expanded ? QStringLiteral("收起播放列表")
                                  : QStringLiteral("展开播放列表"));
}

void CSiderBar::UpdateLayout()
{
    const int w = width();
    const int h = height();
    // Centred vertically: a height of 523 gives y 256.
    m_button->setGeometry(0, (h - 10) / 2, 10, 10);
    if (!m_expanded) {
        m_list->hide();
        return;
    }
    m_list->show();
    m_list->setGeometry(10, 0, w - 10, h);
    // setGeometry sends no resize event when the size stays the same, so the layout is requested
    // directly. It precedes SelectItem, which needs the pool to match the new height.
    m_list->UpdateLayout();
    m_list->SelectItem(DataCenter::GetInstance()->GetCurrentFileId());
}

void CSiderBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateLayout();
}

void CSiderBar::SelectItem(const QString &id)
{
    m_list->SelectItem(id);
}

void CSiderBar::SelectNext()
{
    if (m_list->isVisible())
        m_list->SelectNext(false);
}

void CSiderBar::SelectPrevious()
{
    if (m_list->isVisible())
        m_list->SelectPrevious(false);
}

void CSiderBar::PlaySelected()
{
    const QStringList ids = m_list->SelectedIds();
    // The last id is the one the latest step reached; the check for an empty list must come before
    // last().
    if (m_list->isVisible() && !ids.isEmpty())
        DataCenter::GetInstance()->SetCurrentFileId(ids.last());
}

void CSiderBar::onNewData(QString id)
{
    m_list->OnNewData(id);
}

void CSiderBar::OnItemSelected(QString id)
{
    DataCenter::GetInstance()->SetCurrentFileId(id);
}

void CSiderBar::OnBtnClick()
{
    emit clickAlbum();
}

void CSiderBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintStyledBackground(this, painter);
}

} // namespace player
