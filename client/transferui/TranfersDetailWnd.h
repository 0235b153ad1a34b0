/*
 * Declares a dialog that wraps a transfer list; callers construct it, call SetTask to load a task
 * and reach its parts through the getters.
 */
#pragma once

#include "common/widgets/CBaseDialog.h"

class CLabelButton;
class CTransferDetailView;
class CheckButton;
class QKeyEvent;
class QWidget;

// The modal window "传输详情" with the failed items of one transfer task,
// the export button and, for uploads, the batch appeal.
class TranfersDetailWnd : public CBaseDialog
{
    Q_OBJECT
public:
    explicit TranfersDetailWnd(QWidget *parent = nullptr);

    // direction: 0 download, 1 upload.
    void SetTask(QString taskId, int direction);

    // The getters hand out child widgets that the window owns: callers must not delete them or
    // keep them beyond the window's life.
    CTransferDetailView *GetList() const { return m_list; }
    CLabelButton *GetAppealButton() const { return m_appeal; }
    CLabelButton *GetExportButton() const { return m_export; }
    CheckButton *GetHeaderCheck() const { return m_checkBox; }

public slots:
    void OnBtnClick();
    void OnSelectChange(bool allSelected, int selectNum);
    // The name is part of the binding: it joins the object name "checkBox" and the signal
    // "clicked", so renaming the slot disconnects it.
    void on_checkBox_clicked();
    void OnShortcutActived(QKeyEvent *event, int id);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildForm();
    void BuildHeader();
    void LayoutContent();
    CLabelButton *AddButton(const char *name, const QString &text);

    // Set together with m_taskId by SetTask; until then it reads as download with an empty id.
    int m_direction = 0;
    QString m_taskId;
    QWidget *m_header = nullptr;
    CheckButton *m_checkBox = nullptr;
    CTransferDetailView *m_list = nullptr;
    CLabelButton *m_appeal = nullptr;
    CLabelButton *m_export = nullptr;
};
