#pragma once

// QPointer and the meta type need the complete classes.
#include "CHistoryListWidget.h"
#include "player/CNode.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QThread;

namespace player {

class CLabelButton;
class CTextLabel;

// The title bar of the player window: title, main menu, the link to the main
// client, the recent-history pop-up and the window buttons. Menu choices
// leave as the window's command numbers through menuCommand.
class CTopBar : public QWidget
{
    Q_OBJECT
public:
    explicit CTopBar(QWidget *parent);
    ~CTopBar() override;

    void SetTitle(const QString &text);
    void ClearTitle();
    void CloseMenu();
    // The main menu as its button runs it (the caller owns and runs it).
    QMenu *CreateMainMenu();

    QLabel *TitleLabel() const { return m_title; }
    CTextLabel *RecentLink() const { return m_recent; }
    CHistoryListWidget *HistoryPopup() const { return m_history; }
    CLabelButton *MaximizeButton() const { return m_maximize; }
    // History fetches that have ended, whatever they found.
    int HistoryFetchesForTest() const { return m_fetches; }
    QList<QThread *> RunningFetchesForTest() const { return m_fetchThreads; }

signals:
    void menuCommand(int command);
    void onLoadHistoryFinish(QList<player::CNode *> list);

public slots:
    void OnBtnClick();
    void OnHomeBtnClick();
    void OnRecentBtnClick();
    void onMenuTrig(QAction *action);
    void LoadHistoryFinish(QList<player::CNode *> list);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Layout();
    void ElideTitle();
    void ToggleMaximized();
    void SetMaximizeImages(const QString &name);

    QLabel *m_title = nullptr;
    QString m_titleText;
    QLabel *m_homeIcon = nullptr;
    QLabel *m_recentIcon = nullptr;
    CLabelButton *m_menuButton = nullptr;
    CLabelButton *m_close = nullptr;
    CLabelButton *m_maximize = nullptr;
    CLabelButton *m_minimize = nullptr;
    CTextLabel *m_home = nullptr;
    CTextLabel *m_recent = nullptr;
    QPointer<QMenu> m_menu;
    QPointer<CHistoryListWidget> m_history;
    // The entries the pop-up shows; the bar frees them with the next list.
    QList<CNode *> m_entries;
    int m_fetches = 0;
    // History fetches still running; the bar ends and waits for them.
    QList<QThread *> m_fetchThreads;
    bool m_laidOut = false;
};

} // namespace player

Q_DECLARE_METATYPE(QList<player::CNode *>)
