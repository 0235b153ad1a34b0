#pragma once

#include "client/widgets/CListItem.h"

#include <QPixmap>

class CLabelButton;
class CLabelThumb;
class CNode;
class CTextLabel;
class CheckButton;
class QLabel;
class QProgressBar;
class QStatusLabel;

// One pooled row of the offline-task list: tick box, icon, name, size, the
// status column (a thin bar over the status, error and appeal texts) and the
// open-folder, copy-link and delete buttons. Its controls carry the task id.
class CLinkTaskItem : public CListItem
{
    Q_OBJECT
public:
    CLinkTaskItem(QListWidget *list, int width, int height);

    void InitUi();
    void SetData(CNode *node);
    void SetFileIcon(CNode *node, bool larger);
    void UpdateStatus(CNode *node);
    void SetSelected(bool selected) override;

    CheckButton *GetCheckButton() const { return m_check; }
    CLabelThumb *GetIcon() const { return m_icon; }
    CTextLabel *GetName() const { return m_name; }
    QLabel *GetSize() const { return m_size; }
    QProgressBar *GetProgress() const { return m_progress; }
    QStatusLabel *GetStatus() const { return m_status; }
    CLabelButton *GetOpenButton() const { return m_open; }
    CLabelButton *GetCopyButton() const { return m_copy; }
    CLabelButton *GetDeleteButton() const { return m_delete; }

private:
    QWidget *CreateStatusColumn(QWidget *row);
    QWidget *CreateOperationColumn(QWidget *row);
    CLabelButton *CreateButton(QWidget *parent, const QString &tip);
    void ConnectToView();
    static void ShowButton(CLabelButton *button, const QPixmap &icon, bool enabled);

    CheckButton *m_check = nullptr;
    CLabelThumb *m_icon = nullptr;
    CTextLabel *m_name = nullptr;
    QLabel *m_size = nullptr;
    QProgressBar *m_progress = nullptr;
    QStatusLabel *m_status = nullptr;
    CLabelButton *m_open = nullptr;
    CLabelButton *m_copy = nullptr;
    CLabelButton *m_delete = nullptr;
    QPixmap m_openIcon;
    QPixmap m_copyIcon;
    QPixmap m_deleteIcon;
};
