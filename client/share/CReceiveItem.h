#pragma once

#include "ShareRowStart.h"
#include "client/widgets/CListItem.h"

class CLabelThumb;
class CNode;
class CTextLabel;
class CheckButton;
class QLabel;

// One pooled row of the received records: tick box, icon, name (a click
// opens the item), the share's state, size, when it was received and the
// folder it was saved into (a click opens that folder).
class CReceiveItem : public CListItem
{
    Q_OBJECT
public:
    static const int kPositionWidth = 180;

    CReceiveItem(QListWidget *list, int width, int height);

    void InitUi();
    void SetData(CNode *node);
    void SetSelected(bool selected) override;

    CheckButton *GetCheckButton() const { return m_row.check; }
    CTextLabel *GetName() const { return m_row.name; }
    CTextLabel *GetPosition() const { return m_position; }
    QLabel *GetState() const { return m_state; }
    QLabel *GetSize() const { return m_size; }
    QLabel *GetTime() const { return m_time; }

private:
    ShareRowStart::Parts m_row;
    QLabel *m_state = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_time = nullptr;
    CTextLabel *m_position = nullptr;
};
