/*
 * Holds the full list of history entries and passes the list view those that the filter lets
 * through. SetHistory and the filter button both end in ShowFiltered, which starts from the full
 * list, so switching the filter off brings hidden entries back. Choosing a row stores it in
 * DataCenter and closes the panel, as does a click that moves activation to another window.
 */
#include "CHistoryListWidget.h"

#include "CHistoryListView.h"
#include "CLabelButton.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/StyledBackground.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/Requester.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>

namespace player {

CHistoryListWidget::CHistoryListWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(280, 328);
    m_clear = new CLabelButton(this);
    m_clear->SetText(QStringLiteral("清空记录"));
    m_clear->SetColors(
        QColor(70, 70, 70), QColor(39, 119, 248), QColor(39, 119, 248), Qt::white, Qt::white);
    m_clear->setGeometry(10, 8, 70, 25);
    m_filterLabel = new QLabel(QStringLiteral("过滤已看完"), this);
    m_filterLabel->setStyleSheet(QStringLiteral("color:white"));
    m_filterLabel->setGeometry(156, 10, 70, 20);
    m_filter = new CheckButton(this);
    m_filter->SetSelectImage(QStringLiteral("Open"));
    m_filter->SetUnselectImage(QStringLiteral("Off"));
    m_filter->SetChecked(false);
    m_filter->setGeometry(236, 10, 34, 20);
    m_list = new CHistoryListView(this);
    m_list->SetRightMargin(0);
    m_list->List()->setStyleSheet(
        QStringLiteral("QListWidget::Item{background-color:rgba(0, 0, 0, 0);border:none;}"
                       "QListWidget::Item:hover{background-color:#246f8396;}"
                       "QListWidget::Item:selected{background-color:#246f8396;}"
                       "QListWidget{outline:0px; background-color:rgba(0, 0, 0, 0);border:none;}"));
    // The header takes the top 40 pixels and the list the other 288, which is four and a half rows
    // of 64.
    m_list->setGeometry(0, 40, 280, 288);
    installEventFilter(this);
    connect(m_list, &CListView::itemSelected, this, &CHistoryListWidget::OnItemSelected);
    connect(m_filter, &CheckButton::clicked, this, &CHistoryListWidget::OnFilterClick);
    connect(m_clear, &CLabelButton::clicked, this, &CHistoryListWidget::OnClean);
}

void CHistoryListWidget::SetHistory(const QList<CNode *> &entries)
{
    m_entries = entries;
    ShowFiltered();
}

void CHistoryListWidget::OnFilterClick()
{
    ShowFiltered();
}

// With the filter on, finished files are left out; a node that is not a file has no such state and
// stays. The pointers are shared with m_entries, not copied, so the nodes must live while they are
// listed.
void CHistoryListWidget::ShowFiltered()
{
    const bool filter = m_filter->IsChecked();
    QList<CNode *> shown;
    for (CNode *entry : qAsConst(m_entries)) {
        const auto *file = dynamic_cast<const CFileNode *>(entry);
        if (!(filter && file && file->IsPlayedEnd()))
            shown.append(entry);
    }
    m_list->SetData(shown, true);
    m_list->UpdateLayout();
}

void CHistoryListWidget::OnClean()
{
    Requester::GetInstance()->ClearPlayHistory();
    m_list->SetData({}, false);
    m_list->UpdateLayout();
    hide();
}

void CHistoryListWidget::OnItemSelected(QString id)
{
    DataCenter *hub = DataCenter::GetInstance();
    // The node is set before the id, so it is already in place when the current file id changes.
    hub->SetCurrentNode(m_list->GetDataById(id));
    hub->SetCurrentFileId(id);
    close();
}

// The panel is installed as its own filter, so losing activation closes it like a pop-up.
bool CHistoryListWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::WindowDeactivate) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A plain QWidget subclass does not draw its style sheet background by itself, so it is painted
// here.
void CHistoryListWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintStyledBackground(this, painter);
}

} // namespace player
