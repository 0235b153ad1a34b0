#pragma once

#include "client/records/LabelInfo.h"

#include <QList>
#include <QWidget>

class NaviatorItem;
class QScrollArea;

// The popup panel of all labels, for when the label panel has more than it
// can show: one row per label that opens, edits or deletes it.
class MoreLabeWnd : public QWidget
{
    Q_OBJECT
public:
    explicit MoreLabeWnd(QWidget *parent = nullptr);

    void SetLabels(const QList<LabelInfo> &labels);
    void UpdateLayout();
    const QList<NaviatorItem *> &GetRows() const { return m_rows; }

signals:
    void openLable(QString id);
    // Only after the service has deleted the label.
    void deleteLable(QString msg);
    void hidePannel();
    void editLable(NaviatorItem *label);

public slots:
    void onCloseLabel(NaviatorItem *label);
    void onEditClicked(NaviatorItem *label);
    void onItemSelected(NaviatorItem *label, bool sel);

private:
    NaviatorItem *MakeRow(const LabelInfo &label);

    QScrollArea *m_scroll;
    QWidget *m_view;
    QList<NaviatorItem *> m_rows;
};
