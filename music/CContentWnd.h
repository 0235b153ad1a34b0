#pragma once

#include <QWidget>

namespace music {

class CPlayListView;

// The middle of the window: the play list.
class CContentWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CContentWnd(QWidget *parent);

    void SelectNext();
    void SelectPrevious();
    // The last selected track becomes current.
    void PlaySelected();
    // Lays the list out again and refills its rows, so the playing mark follows.
    void Refresh();
    CPlayListView *List() const { return m_list; }

public slots:
    void onNewData(QString fileId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CPlayListView *m_list;
};

} // namespace music
