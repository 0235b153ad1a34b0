/*
 * Passes selection moves and new tracks on to the list view, and lays it out again at each resize.
 */
#include "CContentWnd.h"

#include "CMusicData.h"
#include "CPlayListView.h"
#include "common/widgets/StyledBackground.h"

#include <QPainter>

namespace music {

namespace {
constexpr int kRowSize = 35;
} // namespace

CContentWnd::CContentWnd(QWidget *parent)
    : QWidget(parent)
    , m_list(new CPlayListView(this, kRowSize, kRowSize))
{}

void CContentWnd::onNewData(QString fileId)
{
    m_list->OnNewData(fileId);
}

void CContentWnd::SelectNext()
{
    m_list->SelectNext(false);
}

void CContentWnd::SelectPrevious()
{
    m_list->SelectPrevious(false);
}

void CContentWnd::PlaySelected()
{
    QStringList ids;
    m_list->GetSelectedItems(ids);
    // With several tracks selected the last one returned wins; no selection or an empty identifier
    // changes nothing.
    if (!ids.isEmpty() && !ids.last().isEmpty())
        CMusicData::GetInstance()->SetCurrentId(ids.last());
}

void CContentWnd::Refresh()
{
    // Leaves 1 pixel at the sides and 20 above and below: 400 by 300 gives a list of 398 by 260.
    m_list->setGeometry(1, 20, width() - 2, height() - 40);
    m_list->UpdateLayout();
    m_list->Refill();
}

void CContentWnd::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Refresh();
}

void CContentWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintStyledBackground(this, painter);
}

} // namespace music
