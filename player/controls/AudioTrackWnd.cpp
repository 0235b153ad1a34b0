/*
 * Shows one list row for each audio track and passes a click on as a track number. SetTracks
 * rebuilds the rows from the names and marks the one DataCenter holds as chosen. A row's number is
 * the track's index, so the names must come in track order.
 */
#include "AudioTrackWnd.h"

#include "PlayerWindow.h"
#include "player/DataCenter.h"

#include <QListWidget>

namespace player {

AudioTrackWnd::AudioTrackWnd(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AndioTrackWnd"));
    setWindowTitle(QStringLiteral("Form"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setStyleSheet(
        QStringLiteral("QListWidget{background:transparent; border:none; outline:0px;}"
                       "QListWidget::Item:hover{background-color:#333333;}"));
    connect(m_list, &QListWidget::itemClicked, this, &AudioTrackWnd::onListItemClicked);
}

int AudioTrackWnd::SetTracks(const QStringList &names)
{
    m_list->clear();
    const int chosen = DataCenter::GetInstance()->GetAudioTrack();
    m_chosen = chosen;
    for (int i = 0; i < names.size(); ++i) {
        auto *item = new QListWidgetItem(m_list);
        item->setForeground(QBrush(Qt::white));
        // The fixed row height is what the sizes below count on; the list has no scroll bars, so
        // it has to be as tall as its rows.
        item->setSizeHint(QSize(200, 20));
        if (i == chosen) {
            item->setText(QStringLiteral("● ") + names[i]);
            m_list->setCurrentItem(item);
        } else {
            item->setText(QStringLiteral("   ") + names[i]);
        }
    }
    // Three tracks give a list of 60 px in a window of 82 px.
    const int height = 20 * names.size() + 22;
    m_list->setGeometry(0, 1, 200, 20 * names.size());
    resize(200, height);
    return height;
}

void AudioTrackWnd::onListItemClicked(QListWidgetItem *item)
{
    const int row = m_list->row(item);
    // A click on the track already chosen only closes the window, with no switch.
    if (row != m_chosen) {
        m_chosen = row;
        PlayerWindow *window = PlayerWindow::Instance();
        if (row >= 0 && window)
            window->SelectAudioTrack(row);
    }
    hide();
}

} // namespace player
