#pragma once

#include "player/CDirNode.h"
#include "player/controls/CListView.h"

class QListWidgetItem;

namespace music {

// The music play list: numbered rows, the playing mark on the hub's current
// track; a click on a name or a double-click on a row plays that track.
class CPlayListView : public player::CListView
{
    Q_OBJECT
public:
    CPlayListView(QWidget *parent, int itemWidth, int itemHeight);

    // Takes the hub's list again, from the first row with no selection, and
    // scrolls the file to the top when it is not shown.
    void OnNewData(const QString &fileId);
    void UpdateLayout() override;
    void Refill() { FillItems(); }

public slots:
    void OnNameClick();
    void OnItemDoubleClicked(QListWidgetItem *item);

protected:
    void CreateItem() override;
    void FillItems() override;

private:
    player::CDirNode m_folder;
};

} // namespace music
