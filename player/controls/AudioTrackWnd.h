#pragma once

#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

namespace player {

// The current file's audio tracks with the chosen one marked; a click asks
// the player window to switch.
class AudioTrackWnd : public QWidget
{
    Q_OBJECT
public:
    explicit AudioTrackWnd(QWidget *parent = nullptr);

    // Fills the list and gives the window's height.
    int SetTracks(const QStringList &names);
    QListWidget *List() const { return m_list; }

public slots:
    void onListItemClicked(QListWidgetItem *item);

private:
    QListWidget *m_list = nullptr;
    int m_chosen = -1;
};

} // namespace player
