#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>

class CLabelButton;
class CLabelImage;
class QLabel;
class QMenu;
class QTimer;
class UserVipLevel;
class myLineEdit;

// The strip across the top of the main window: logo, sections and web pages,
// the search box, the more-tools button, the user's face, name and VIP badge
// and the window buttons. It keeps the face and name current with a timer.
class CTopCtrlBar : public QWidget
{
    Q_OBJECT
public:
    explicit CTopCtrlBar(QWidget *parent);

    void UpdateLayout();
    void ClearSearchText();
    // Empties the field, then focuses it.
    void FocusSearchEdit();
    void ToggleMaximized();
    void SetUserFace(QString face);
    void RefreshUser();
    // True when the default face is shown.
    bool UpdateUserInfo();
    // The account menu around a new account panel, not yet shown.
    static QMenu *BuildAccountMenu(QWidget *parent);
    bool IsAccountMenuOpen() const { return !m_menu.isNull(); }
    int HeadTimerIntervalForTest() const { return m_headTimerInterval; }
    // The bind prompt is offered once per process.
    static void ResetBindPromptForTest();
    // Runs a pending bind prompt at once, as its timer would; false when none
    // is pending.
    bool FireBindPromptForTest();

signals:
    void logout(uint8_t passive, QString msg);
    void logout(uint8_t passive);

public slots:
    void OnBtnClick();
    void OnSearch();
    void on_headimg_clicked();
    void onruncommand(int cmd);
    void onlogout(uint8_t passive, QString msg);

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void BuildForm();
    CLabelButton *AddSection(const char *name,
                             const QString &caption,
                             const QString &image,
                             const QString &hoverImage);
    CLabelButton *AddIconButton(
        const char *name, int minWidth, int maxWidth, const QString &normal, const QString &hover);
    CLabelButton *AddWindowButton(const char *name, const QString &images);
    void BuildSearch();
    void BuildUser();
    void ShowUserName(const QString &name);
    void SetMaxImages(const QString &images);
    void RestartHeadTimer(int intervalMs);
    void ShowBindMobilePrompt();
    QWidget *MainWnd() const;

    QPointer<QMenu> m_menu;
    QTimer *m_bindPromptTimer = nullptr;
    int m_headTimerId = 0;
    int m_headTimerInterval = 0;
    CLabelButton *m_btnLogo = nullptr;
    CLabelButton *m_btnStore = nullptr;
    CLabelButton *m_btnSocial = nullptr;
    CLabelButton *m_btnMine = nullptr;
    CLabelButton *m_btnMore = nullptr;
    CLabelButton *m_btnHelp = nullptr;
    CLabelButton *m_btnNotify = nullptr;
    CLabelButton *m_btnMusic = nullptr;
    CLabelButton *m_btnWarn = nullptr;
    CLabelButton *m_btnMin = nullptr;
    CLabelButton *m_btnMax = nullptr;
    CLabelButton *m_btnClose = nullptr;
    CLabelButton *m_labelSearch = nullptr;
    QWidget *m_searchBk = nullptr;
    myLineEdit *m_searchEdit = nullptr;
    CLabelImage *m_headimg = nullptr;
    QLabel *m_userName = nullptr;
    UserVipLevel *m_vip = nullptr;
};
