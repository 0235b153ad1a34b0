#pragma once

#include "client/records/CDirNode.h"
#include "client/widgets/CListView.h"

struct TransferElementInfo;
struct TransferFileInfo;

// The failed items of one transfer task, read from the task's record in the
// store: one row each, with the appeal of blocked items and the export of
// the whole list into a text file.
class CTransferDetailView : public CListView
{
    Q_OBJECT
public:
    // The most blocked items that one appeal page takes.
    static const int kAppealBatchMax = 100;

    explicit CTransferDetailView(QWidget *parent);

    // direction: 0 download, 1 upload.
    void ShowTask(QString taskId, int direction);
    void AppealSelected();
    void ExportErrorList();

    int GetDirection() const { return m_direction; }
    QString GetTaskId() const { return m_taskId; }
    // The appeal page of one blocked item, from the appeal data of its row.
    QString ItemAppealUrl(const QString &appealData) const;
    // The appeal page of a direction's blocked items with the appeal data
    // (a download's starts with its own "&").
    static QString AppealUrl(int direction, const QString &appealData);
    // Where the export writes: a plain name inside the download folder, so a
    // task name from the service can never point elsewhere.
    static QString ErrorListPath(const QString &folder, QString taskName);

    void CreateItem() override;
    void FillItems() override;
    void OnScrollTo(int value) override;
    void OpenSelected() override;
    void OnViewModeChanged() override;

public slots:
    void OnOperatorClick();

private:
    void SetNavPosition(QString id, int page, bool force);
    bool CheckData();
    void LoadTaskElements(QString taskId);
    void AddElement(const QString &taskId, const TransferElementInfo &element);
    QString CollectAppealIds(const QStringList &ids) const;
    bool WriteErrorList(const QString &path) const;
    void ShowMessage(const QString &title, const QString &text);

    CDirNode m_node;
    QString m_taskId;
    int m_page = -1;
    bool m_force = false;
    int m_direction = 0;
};
