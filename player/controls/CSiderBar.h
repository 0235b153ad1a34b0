#pragma once

#include <QWidget>

namespace player {

class CLabelButton;
class CPlayListView;

// The collapsible panel at the right of the player window listing the
// folder's videos; a pick or Up/Down makes a file the one to play.
class CSiderBar : public QWidget
{
    Q_OBJECT
public:
    explicit CSiderBar(QWidget *parent = nullptr);

    void SetExpanded(bool expanded);
    bool IsExpanded() const { return m_expanded; }
    void UpdateLayout();
    void SelectItem(const QString &id);
    void SelectNext();
    void SelectPrevious();
    void PlaySelected();
    CPlayListView *List() const { return m_list; }
    CLabelButton *Button() const { return m_button; }

signals:
    void clickAlbum();

public slots:
    void onNewData(QString id);
    void OnItemSelected(QString id);
    void OnBtnClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    CPlayListView *m_list = nullptr;
    CLabelButton *m_button = nullptr;
    bool m_expanded = false;
};

} // namespace player
