#pragma once

#include "ShareRowStart.h"
#include "client/widgets/CListItem.h"

class CLabelThumb;
class CNode;
class CTextLabel;
class CheckButton;
class QLabel;

// One pooled row of the user's own shares: tick box, icon, title (a click
// opens the share; a lock follows it when the share has an access code), the
// state in its colour, how long it stays valid, when it was shared, its size
// and how often it was received.
class CShareItem : public CListItem
{
    Q_OBJECT
public:
    CShareItem(QListWidget *list, int width, int height);

    void CreateWidgets();
    void SetData(CNode *node);
    void SetSelected(bool selected) override;

    CheckButton *GetCheckButton() const { return m_row.check; }
    CLabelThumb *GetIcon() const { return m_row.icon; }
    CTextLabel *GetName() const { return m_row.name; }
    QLabel *GetState() const { return m_state; }
    QLabel *GetValidTime() const { return m_validTime; }
    QLabel *GetShareTime() const { return m_shareTime; }
    QLabel *GetSize() const { return m_size; }
    QLabel *GetReceiveCount() const { return m_receiveCount; }

private:
    ShareRowStart::Parts m_row;
    QLabel *m_state = nullptr;
    QLabel *m_validTime = nullptr;
    QLabel *m_shareTime = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_receiveCount = nullptr;
};
