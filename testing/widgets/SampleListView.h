#pragma once

#include "client/widgets/CListView.h"

// A list view of sample file rows in any of the three view modes.
class SampleListView : public CListView
{
    Q_OBJECT
public:
    // Row sizes of the three modes.
    static const int kRowHeight = 36;
    static const int kCellWidth = 110;
    static const int kCellHeight = 120;

    explicit SampleListView(QWidget *parent = nullptr, int mode = 0);

    void ChangeMode(int mode);
    void OpenItem(QString id) override;

    // The ids opened through OpenItem, in order.
    QStringList m_opened;

protected:
    void CreateItem() override;
    void FillItems() override;
    void resizeEvent(QResizeEvent *event) override;
};
