#pragma once

#include "client/widgets/CListItem.h"

class CLabelThumb;
class CNode;
class CTextLabel;
class CheckButton;

// One pooled row of an archive's contents: tick box, icon and name. Its
// controls carry the entry's name, which is its id inside the archive.
class CNetPackageExtractItem : public CListItem
{
    Q_OBJECT
public:
    CNetPackageExtractItem(QListWidget *list, int width, int height);

    void InitUi();
    void SetData(CNode *node);
    void SetFileIcon(CNode *node, bool larger);
    void SetSelected(bool selected) override;

    CheckButton *GetCheckButton() const { return m_check; }
    CLabelThumb *GetIcon() const { return m_icon; }
    CTextLabel *GetName() const { return m_name; }

private:
    CheckButton *m_check = nullptr;
    CLabelThumb *m_icon = nullptr;
    CTextLabel *m_name = nullptr;
};
