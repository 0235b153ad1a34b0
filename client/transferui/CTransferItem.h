#pragma once

#include "TransferRowState.h"
#include "client/widgets/CListItem.h"

class CLabelButton;
class CLabelThumb;
class CNode;
class CTextLabel;
class CheckButton;
class QLabel;
class QProgressBar;
class QStatusLabel;
struct TransferFileInfo;

// One pooled row of a transfer list: tick box, type icon, name, size, two
// status lines around a thin progress bar, and the action and delete buttons.
class CTransferItem : public CListItem
{
    Q_OBJECT
public:
    CTransferItem(QListWidget *list, int width, int height, int direction);

    // The name column's width in a list that wide (the header's too): two
    // thirds of what the fixed columns leave, but no more than lets the size
    // column show two sizes of a gibibyte whole.
    static int NameWidth(int listWidth);

    void SetSelected(bool selected) override;

    // Binds the row to an entry and paints it from the task's live record.
    void SetItem(CNode *node, int direction);
    // Paints the row from a task record; the pending element's blocks are
    // read from the store when the task has exactly one.
    void Paint(const TransferFileInfo &task);
    void Paint(const TransferFileInfo &task, const QList<TransferBlockInfo> &blocks);

    int GetMode() const { return m_mode; }
    int GetDirection() const { return m_direction; }
    CheckButton *GetCheckButton() const { return m_check; }
    CTextLabel *GetName() const { return m_name; }
    QLabel *GetSize() const { return m_size; }
    QProgressBar *GetProgress() const { return m_progress; }
    QStatusLabel *GetFirstLine() const { return m_firstLine; }
    QStatusLabel *GetSecondLine() const { return m_secondLine; }
    CLabelButton *GetAction() const { return m_action; }
    CLabelButton *GetDelete() const { return m_delete; }

private:
    void InitUi();
    QWidget *StatusColumn(QWidget *row);
    QWidget *OperationColumn(QWidget *row);
    void ConnectToView();
    void SetMode(int mode);

    int m_direction;
    int m_mode = -1;
    CheckButton *m_check = nullptr;
    CLabelThumb *m_icon = nullptr;
    CTextLabel *m_name = nullptr;
    QLabel *m_size = nullptr;
    QProgressBar *m_progress = nullptr;
    QStatusLabel *m_firstLine = nullptr;
    QStatusLabel *m_secondLine = nullptr;
    CLabelButton *m_action = nullptr;
    CLabelButton *m_delete = nullptr;
};
