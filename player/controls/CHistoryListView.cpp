/*
 * Fills the rows of the watch history and carries out their deletion. CreateItem builds a row and
 * connects its delete button; FillItems pairs rows with entries, and Fill turns an entry into
 * badge, title and progress text. Fill also leaves the file and record ids on the delete button,
 * where OnDelete picks them up, so a reused row must be filled again before its button is right.
 */
#include "CHistoryListView.h"

#include "CLabelThumb.h"
#include "common/widgets/MyMessageBox.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/Requester.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

namespace player {

namespace {
// Parts that are zero are left out, except that 0 seconds still gives "0秒". 300 gives "5分" and
// 3605 gives "1小时5秒".
QString WatchedTime(int seconds)
{
    const int hours = seconds / 3600;
    const int minutes = seconds % 3600 / 60;
    const int rest = seconds % 60;
    QString text;
    if (hours)
        text += QStringLiteral("%1小时").arg(hours);
    if (minutes)
        text += QStringLiteral("%1分").arg(minutes);
    if (rest || text.isEmpty())
        text += QStringLiteral("%1秒").arg(rest);
    return text;
}
} // namespace

CHistoryItem::CHistoryItem(QListWidget *list, int width, int height)
    : CListItem(list, width, height)
{
    QWidget *row = Widget();
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_thumb = new CLabelThumb(row);
    m_thumb->setFixedSize(42, 42);
    layout->addWidget(m_thumb, 0, Qt::AlignCenter);
    auto *texts = new QVBoxLayout;
    texts->setAlignment(Qt::AlignVCenter);
    m_title = new QLabel(row);
    m_info = new QLabel(row);
    m_title->setStyleSheet(QStringLiteral("color:rgb(255,255,255)"));
    m_info->setStyleSheet(QStringLiteral("color:rgb(255,255,255)"));
    texts->addWidget(m_title);
    texts->addWidget(m_info);
    // The stretch gives the texts the spare width, which pushes the delete button to the right
    // edge.
    layout->addLayout(texts, 1);
    m_delete = new CDeleteBtn(row);
    m_delete->setFixedSize(14, 14);
    m_delete->SetTipText(QStringLiteral("删除"));
    m_delete->SetBackgroundImages(QStringLiteral("Close_select"),
                                  QStringLiteral("Close_select"),
                                  QStringLiteral("Close_select"));
    layout->addWidget(m_delete);
    layout->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->setStyleSheet(QStringLiteral("background-color:transparent; border:none;"));
}

// A finished entry skips the percentage. Otherwise a negative position counts as 0, and 300
// seconds of 1200 give 25.00 and "5分".
QString CHistoryItem::InfoText(const CFileNode &entry)
{
    if (entry.IsPlayedEnd())
        return QStringLiteral("已看完");
    const int watched = qMax(entry.GetLastPosition(), 0);
    // A file whose length the service does not know counts as not started.
    const double share = entry.GetPlayLong() > 0 ? watched * 100.0 / entry.GetPlayLong() : 0.0;
    return QStringLiteral("观看至%1%(%2)")
        .arg(QString::number(share, 'f', 2), WatchedTime(watched));
}

// A known definition gives a quality badge that may carry the duration. Any other value falls back
// to the text after the last dot: "a.b.mkv" gives "mkv", and a name without a dot gives "mp4". The
// key is used as is, with its case unchanged.
QString CHistoryItem::BadgeKey(const CFileNode &entry, bool *caption)
{
    *caption = true;
    switch (entry.GetDefinition()) {
    case 1:
        return QStringLiteral("biaoqing");
    case 2:
        return QStringLiteral("gaoqing");
    case 3:
        return QStringLiteral("chaoqing");
    case 4:
        return QStringLiteral("1080P");
    case 5:
        return QStringLiteral("4K");
    case 100:
        return QStringLiteral("yuanhua");
    default:
        break;
    }
    *caption = false;
    const QString name = entry.GetName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringLiteral("mp4") : name.mid(dot + 1);
}

// The hours appear from one hour on: 125 gives "02:05" and 3725 gives "01:02:05".
QString CHistoryItem::Duration(int seconds)
{
    const int hours = seconds / 3600;
    const int minutes = seconds % 3600 / 60;
    const int rest = seconds % 60;
    if (hours)
        return QString::asprintf("%02d:%02d:%02d", hours, minutes, rest);
    return QString::asprintf("%02d:%02d", minutes, rest);
}

void CHistoryItem::Fill(const CNode *node)
{
    CFileNode entry;
    // A node that is not a file has its base part copied, and the file fields of the local entry
    // keep their defaults, so the code below needs no second path. The node must not be null.
    if (const auto *file = dynamic_cast<const CFileNode *>(node))
        entry.CopyFrom(*file);
    else
        entry.CNode::CopyFrom(*node);
    m_item->setData(Qt::UserRole, entry.GetId());
    m_title->setToolTip(entry.GetName());
    // Rows are filled before their layout runs: the room is the row's width
    // less the badge, the delete button and the margins.
    const int room = qMax(40, m_list->width() - 100);
    m_title->setText(m_list->fontMetrics().elidedText(entry.GetName(), Qt::ElideMiddle, room));
    m_info->setText(InfoText(entry));
    m_delete->fileId = entry.GetId();
    m_delete->historyId = entry.GetHistoryId();
    bool caption = false;
    const QString key = BadgeKey(entry, &caption);
    // The duration goes on a quality badge with a known length; otherwise an empty text clears
    // what an earlier entry left in this row.
    m_thumb->SetText(caption && entry.GetPlayLong() > 0 ? Duration(entry.GetPlayLong())
                                                        : QString());
    m_thumb->setPixmap(DataCenter::GetInstance()->GetPixmap(key, false));
}

CHistoryListView::CHistoryListView(QWidget *parent)
    : CListView(parent, 20, 64)
{}

void CHistoryListView::UpdateLayout()
{
    // The list gets its size before the refresh, because Fill shortens titles by the list's width.
    // The scroll bar lies over the right 4 pixels.
    m_list->setGeometry(0, 0, width(), height());
    m_scrollBar->setGeometry(width() - 4, 1, 4, height() - 2);
    Refresh();
}

void CHistoryListView::CreateItem()
{
    auto *row = new CHistoryItem(m_list, 20, 64);
    // All rows share one slot, which finds its row through the sender.
    connect(row->DeleteButton(), &CLabelButton::clicked, this, &CHistoryListView::OnDelete);
    m_rows.append(row);
}

void CHistoryListView::FillItems()
{
    BindRows<CHistoryItem>([](CHistoryItem *row, CNode *entry) { row->Fill(entry); });
}

// Must run from a delete button's signal, since a call without such a sender returns at once.
void CHistoryListView::OnDelete()
{
    auto *button = qobject_cast<CDeleteBtn *>(sender());
    if (!button)
        return;
    // The ids are copied before the box opens: its exec runs an event loop, in which the row could
    // be filled with another entry.
    const QString fileId = button->fileId;
    const QString historyId = button->historyId;
    MyMessageBox box(this, QStringLiteral("删除提示"), QStringLiteral("确定删除选中记录？"));
    box.SetCheckText(QStringLiteral("同时删除源文件"));
    // Without a record id nothing is deleted, not even the source file when its box is ticked.
    if (box.exec() != QDialog::Accepted || historyId.isEmpty())
        return;
    Requester *requester = Requester::GetInstance();
    requester->DeletePlayHistory(historyId);
    ClearSelection();
    if (box.IsChecked() && !fileId.isEmpty()) {
        QString error;
        requester->DeleteFiles(QStringList{fileId}, &error);
    }
}

} // namespace player
