/*
 * Shows the hub's play list and turns clicks into a new current track. New data goes from the hub
 * into m_folder, whose children become the entries that FillItems binds to the rows. A click
 * stores the track's id in the hub and fills the rows again, which moves the playing mark.
 */
#include "CPlayListView.h"

#include "CLabelThumb.h"
#include "CMusicData.h"
#include "CPlayItem.h"
#include "common/widgets/WidgetHooks.h"
#include "player/controls/CTextLabel.h"

#include <QListWidget>
#include <QScrollBar>

namespace music {

using player::CNode;

namespace {
const char *const kTrackId = "trackId";
} // namespace

CPlayListView::CPlayListView(QWidget *parent, int itemWidth, int itemHeight)
    : CListView(parent, itemWidth, itemHeight)
{
    // The list base is dressed for the video player's dark side bar.
    m_list->setStyleSheet(
        QStringLiteral("QListWidget::Item{border-radius:2px;border:none;}"
                       "QListWidget::Item:hover{background-color:#eef1f6;}"
                       "QListWidget::Item:selected{background-color:#dde8fd;}"
                       "QListWidget{outline:0px; background-color:#f8f9fd;border:none;}"));
    m_scrollBar->setStyleSheet(CMusicData::GetInstance()->GetVScrollBarStyle());
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CPlayListView::OnItemDoubleClicked);
}

void CPlayListView::UpdateLayout()
{
    CListView::UpdateLayout();
}

void CPlayListView::CreateItem()
{
    auto *row = new CPlayItem(m_list, m_itemWidth, m_itemHeight);
    connect(row->Name(), &player::CTextLabel::clicked, this, &CPlayListView::OnNameClick);
    m_rows.append(row);
}

// Each row gets both its text and its picture set, one of them empty, because the same row may
// have shown the other kind before. With a list 800 pixels wide the name gets 600 and its text is
// shortened to fit 595.
void CPlayListView::FillItems()
{
    CMusicData *hub = CMusicData::GetInstance();
    const QString current = hub->GetCurrentId();
    const QPixmap playing = WidgetHooks::Image(QStringLiteral("playing"));
    BindRows<CPlayItem>([&](CPlayItem *row, CNode *entry) {
        player::CTextLabel *name = row->Name();
        name->setFixedWidth(m_list->width() - 200);
        name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The id is stored twice: on the item for a double-click and on the label for a click on
        // the name.
        row->Item()->setData(Qt::UserRole, entry->GetId());
        name->setProperty(kTrackId, entry->GetId());
        name->setText(
            name->fontMetrics().elidedText(entry->GetName(), Qt::ElideMiddle, name->width() - 5));
        CLabelThumb *number = row->Number();
        if (entry->GetId() == current) {
            number->SetPicture(playing);
            number->SetText(QString());
        } else {
            // The position in the whole list, not on the screen.
            number->SetText(QString::asprintf("%02d", int(m_entries.indexOf(entry)) + 1));
            number->SetPicture(QPixmap());
        }
        // The label's setters only store their values, so the repaint has to be asked for.
        number->update();
    });
}

void CPlayListView::OnNewData(const QString &fileId)
{
    CMusicData::GetInstance()->GetPlayList(&m_folder);
    SetData(m_folder.GetChilds(), true);
    if (GetItemById(fileId))
        return;
    // The scroll bar counts in rows, so the track's index serves as its value.
    const int index = m_folder.IndexOfChild(fileId);
    if (index >= 0)
        m_scrollBar->setValue(index);
}

void CPlayListView::OnNameClick()
{
    // sender() is the clicked label, so this works only when called through a signal.
    const QString id = sender()->property(kTrackId).toString();
    if (id.isEmpty())
        return;
    CMusicData::GetInstance()->SetCurrentId(id);
    FillItems();
    // The track is selected only if it has a row at the moment.
    if (GetItemById(id)) {
        ClearSelection();
        SetItemSelected(id, true);
    }
}

void CPlayListView::OnItemDoubleClicked(QListWidgetItem *item)
{
    const QString id = item ? item->data(Qt::UserRole).toString() : QString();
    if (id.isEmpty())
        return;
    CMusicData::GetInstance()->SetCurrentId(id);
    FillItems();
}

} // namespace music
