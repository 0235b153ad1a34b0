#pragma once

#include "client/widgets/CListItem.h"

class CLabelThumb;
class CNode;
class CTextLabel;
class CheckButton;
class QBoxLayout;
class QLabel;
class QSpacerItem;

// One pooled row of the folder view in one of its three layouts: 0 the
// detail list, 1 the thumbnail grid, 2 the compact list of the column view.
// The view rebinds rows as it scrolls, so every fill overwrites all it shows.
class CFileItem : public CListItem
{
    Q_OBJECT
public:
    CFileItem(QListWidget *list, int width, int height, int layout);

    void SetSelected(bool selected) override;
    void UpdateThumb() override;

    void UpdateData(const CNode *node);
    void SetIcon(const CNode *node, bool large);
    // Shows the cached thumbnail, or asks a thumbnail thread for it.
    void LoadThumb(const CNode *node, bool large, bool *loaded);

    int GetLayout() const { return m_layout; }
    CLabelThumb *GetThumb() const { return m_thumb; }
    CTextLabel *GetName() const { return m_name; }
    CheckButton *GetCheckButton() const { return m_check; }
    // Size, type and time in the detail row; the info line of a tile.
    QLabel *GetText(int index) const { return m_texts[index]; }
    QLabel *GetArrow() const { return m_arrow; }

private:
    void BuildDetailRow(QWidget *row);
    void BuildThumbTile(QWidget *row);
    void BuildCompactRow(QWidget *row);
    void ConnectToView(bool compact);
    void FillDetailRow(const CNode *node);
    void FillThumbTile(const CNode *node);
    void FillCompactRow(const CNode *node);
    void FillCommon(const CNode *node);
    void SetLabelColors(const CNode *node);
    void SetInfoText(const CNode *node);
    void UpdateCheckEnabled();
    QString IconName(const CNode *node);

    int m_layout;
    CLabelThumb *m_thumb = nullptr;
    CTextLabel *m_name = nullptr;
    QBoxLayout *m_box = nullptr;
    QSpacerItem *m_spacer = nullptr;
    CheckButton *m_check = nullptr;
    QSpacerItem *m_spacer2 = nullptr;
    QLabel *m_texts[3] = {nullptr, nullptr, nullptr};
    QLabel *m_arrow = nullptr;
};
