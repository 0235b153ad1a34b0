#pragma once

#include "client/records/LabelInfo.h"

#include <QList>
#include <QWidget>

class CLabelButton;
class CTextLabel;
class NaviatorItem;
class QMenu;

// The "标签" panel of the main window's left column: the star entry and the
// account's labels as rows, as many as fit, a "更多" row for the others, a
// toggle that hides the rows and an add button. Each label row edits and
// deletes its label; the changes end in a toast and a refresh of the files page.
class CFileLabelWidget : public QWidget
{
    Q_OBJECT
public:
    // Rows 0..29 hold labels, row 30 is "更多".
    static constexpr int kLabelRows = 30;
    static constexpr int kRowStep = 31;
    static constexpr int kFirstRowY = 35;

    explicit CFileLabelWidget(QWidget *parent);

    void LoadLabels();
    void SetLabels(QList<LabelInfo> list);
    void UpdateLayout();
    void SetItemsVisible(bool visible);
    void AddLabel();
    void EditLabel(NaviatorItem *row);
    void DeleteLabel(NaviatorItem *row);
    // The whole list's entries that no row that fits shows.
    QList<LabelInfo> GetHiddenLabels() const;
    // The "更多" popup of the labels that do not fit, not yet shown; null when
    // all fit.
    QMenu *BuildMoreMenu();

    const QList<NaviatorItem *> &GetRows() const { return m_rows; }
    int GetRowCapacity() const { return m_rowCapacity; }
    int GetFilled() const { return m_filled; }
    bool IsLoaded() const { return m_loaded; }
    bool AreRowsVisible() const { return m_rowsVisible; }
    CLabelButton *GetHideToggle() const { return m_hideToggle; }
    CLabelButton *GetAddButton() const { return m_addButton; }
    QMenu *GetPopup() const { return m_popup; }

signals:
    void showStar();
    void showLabel(QString label);

public slots:
    void onChildItemSelected(NaviatorItem *item, bool isclicked);
    void onShowMore(QPoint pt);
    void OnOpenLable(QString id);
    void onClicked();
    void onEditClicked(NaviatorItem *item);
    void onDeleteClicked(NaviatorItem *item);
    void OnDeleteLable(QString msg);
    void OnHidePannel();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FillRow(NaviatorItem *row, const LabelInfo &label, const QMap<QString, QString> &icons);

    CTextLabel *m_title = nullptr;
    CLabelButton *m_hideToggle = nullptr;
    CLabelButton *m_addButton = nullptr;
    bool m_loaded = false;
    QList<NaviatorItem *> m_rows;
    int m_rowCapacity = 0;
    QMenu *m_popup = nullptr;
    bool m_rowsVisible = true;
    QList<LabelInfo> m_labels;
    int m_filled = 0;
};

// What every label change ends with: an error toast, or the cache dropped,
// the files page refreshed and a success toast.
void ReportLabelResult(const QString &error, const QString &success);
