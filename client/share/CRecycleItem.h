#pragma once

#include "ShareRowStart.h"
#include "client/widgets/CListItem.h"

class CLabelThumb;
class CNode;
class CTextLabel;
class CheckButton;
class QLabel;

// One pooled row of the recycle bin: tick box, icon or thumbnail, name, the
// former location (a click opens it), size, type and deletion time. Its
// controls carry the entry id; the location label carries the former folder.
class CRecycleItem : public CListItem
{
    Q_OBJECT
public:
    CRecycleItem(QListWidget *list, int width, int height);

    void InitUi();
    void SetData(CNode *node);
    void SetFileIcon(CNode *node, bool larger);
    void SetSelected(bool selected) override;

    // The icon a row shows for the node, "" when it shows the cached
    // thumbnail instead; starts the thumbnail worker when none is cached.
    static QString IconName(const CNode *node, QPixmap *thumbnail);

    CheckButton *GetCheckButton() const { return m_row.check; }
    CLabelThumb *GetIcon() const { return m_row.icon; }
    CTextLabel *GetName() const { return m_row.name; }
    CTextLabel *GetPosition() const { return m_position; }
    QLabel *GetSize() const { return m_size; }
    QLabel *GetType() const { return m_type; }
    QLabel *GetTime() const { return m_time; }

private:
    ShareRowStart::Parts m_row;
    CTextLabel *m_position = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_type = nullptr;
    QLabel *m_time = nullptr;
};
