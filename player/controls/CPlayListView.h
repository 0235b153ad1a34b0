#pragma once

#include "CListItem.h"
#include "CListView.h"
#include "player/CDirNode.h"

class QLabel;

namespace player {

// One row of the play list: the file's name.
class CPlayItem : public CListItem
{
    Q_OBJECT
public:
    CPlayItem(QListWidget *list, int width, int height);

    QLabel *Name() const { return m_name; }

private:
    QLabel *m_name = nullptr;
};

// The play list of the side bar: the folder's videos, the one playing selected.
class CPlayListView : public CListView
{
    Q_OBJECT
public:
    CPlayListView(QWidget *parent, int itemWidth, int itemHeight);

    void OnNewData(const QString &id);
    void SelectItem(const QString &id);
    using CListView::UpdateLayout;

protected:
    void CreateItem() override;
    void FillItems() override;

private:
    QString m_currentId;
    CDirNode m_folder;
};

} // namespace player
