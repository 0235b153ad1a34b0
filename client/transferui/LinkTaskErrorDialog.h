#pragma once

#include "common/widgets/CBaseDialog.h"

#include <QList>

class QStandardItemModel;
class QTableView;
struct FailedLink;

// The links the service refused in a batch of new offline tasks, each with
// its reason. "重试" (or Return) accepts: the caller puts the links back for
// another try; "取消", Escape and closing reject.
class LinkTaskErrorDialog : public CBaseDialog
{
    Q_OBJECT
public:
    LinkTaskErrorDialog(QWidget *parent, const QList<FailedLink> *links);

    QTableView *GetTable() const { return m_table; }

public slots:
    void on_retry_clicked();
    void on_cancel_clicked();

private:
    void BuildForm();
    void SetUpTable();
    void FillTable(const QList<FailedLink> &links);

    QTableView *m_table = nullptr;
    QStandardItemModel *m_model = nullptr;
};
