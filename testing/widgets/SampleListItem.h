#pragma once

#include "client/widgets/CListItem.h"

class CheckButton;
class CNode;
class CTextLabel;
class QLabel;

// A file row: tick box, type icon, name and size in a list; icon over name in a grid.
class SampleListItem : public CListItem
{
    Q_OBJECT
public:
    SampleListItem(QListWidget *list, int width, int height, bool grid);

    void Bind(CNode *entry);
    void SetSelected(bool selected) override;
    CTextLabel *GetName() const { return m_name; }

private:
    void BuildListRow();
    void BuildGridCell();

    bool m_grid;
    CheckButton *m_check = nullptr;
    QLabel *m_icon;
    CTextLabel *m_name;
    QLabel *m_size = nullptr;
};
