#pragma once

#include "client/widgets/CListItem.h"

class CLabelThumb;
class CNode;
class CTextLabel;
class CheckButton;
class QLabel;

// One pooled row of the transfer detail list: tick box, icon, name, path,
// size, loaded bytes, the failure in red and, for a blocked item, "申诉".
class CTransferDetailItem : public CListItem
{
    Q_OBJECT
public:
    CTransferDetailItem(QListWidget *list, int width, int height);

    void InitUi();
    void SetData(CNode *node);
    void SetFileIcon(CNode *node, bool larger);
    void SetSelected(bool selected) override;

    CheckButton *GetCheckButton() const { return m_check; }
    CTextLabel *GetName() const { return m_name; }
    CTextLabel *GetPath() const { return m_path; }
    QLabel *GetSize() const { return m_size; }
    QLabel *GetLoaded() const { return m_loaded; }
    QLabel *GetState() const { return m_state; }
    CTextLabel *GetOperation() const { return m_operation; }
    CLabelThumb *GetIcon() const { return m_icon; }

private:
    void ConnectToView();

    CheckButton *m_check = nullptr;
    CLabelThumb *m_icon = nullptr;
    CTextLabel *m_name = nullptr;
    CTextLabel *m_path = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_loaded = nullptr;
    QLabel *m_state = nullptr;
    CTextLabel *m_operation = nullptr;
};
