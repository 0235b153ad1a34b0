#pragma once

#include <QList>
#include <QWidget>

class CheckButton;
class QLabel;

namespace player {

class CHistoryListView;
class CLabelButton;
class CNode;

// The watch-history panel: clear and filter in its header, the list below.
// Choosing a row makes that video current and closes the panel.
class CHistoryListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CHistoryListWidget(QWidget *parent = nullptr);

    // The entries stay the caller's; they must outlive their showing.
    void SetHistory(const QList<CNode *> &entries);
    CHistoryListView *List() const { return m_list; }
    CheckButton *FilterButton() const { return m_filter; }
    CLabelButton *ClearButton() const { return m_clear; }

public slots:
    void OnItemSelected(QString id);
    void OnFilterClick();
    void OnClean();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ShowFiltered();

    QList<CNode *> m_entries;
    CLabelButton *m_clear = nullptr;
    QLabel *m_filterLabel = nullptr;
    CheckButton *m_filter = nullptr;
    CHistoryListView *m_list = nullptr;
};

} // namespace player
