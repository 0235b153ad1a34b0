#pragma once

#include "client/widgets/CListItem.h"

class CNode;
class CTextLabel;
class CheckButton;
class QLabel;

// One pooled row of the torrent's file list: tick box, path inside the
// torrent and size. The tick box and the path carry the file's id.
class CTorrentDetailItem : public CListItem
{
    Q_OBJECT
public:
    CTorrentDetailItem(QListWidget *list, int width, int height);

    void BuildRow();
    void SetData(CNode *file);
    void SetSelected(bool selected) override;

    CheckButton *GetCheckButton() const { return m_check; }
    CTextLabel *GetPath() const { return m_path; }
    QLabel *GetSize() const { return m_size; }

private:
    CheckButton *m_check = nullptr;
    CTextLabel *m_path = nullptr;
    QLabel *m_size = nullptr;
};
