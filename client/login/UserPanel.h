#pragma once

#include <QWidget>

#include <memory>

struct UserPanelForm;

// The account pop-up under the top bar's head image: a snapshot of the
// account record when it was built, and the user's choice as runcommand(int):
// 0 log out, 1 the VIP purchase page, 2 the VIP information page.
class UserPanel : public QWidget
{
    Q_OBJECT
public:
    explicit UserPanel(QWidget *parent = nullptr);
    ~UserPanel() override;

    void UpdateUser();
    void LoadToolIcons();

signals:
    void runcommand(int command);

private slots:
    void on_logout_clicked();
    void on_upgrade_clicked();
    void on_more_clicked();

private:
    void ShowLevel(int level, qint64 expire);
    void ShowFace(const QString &userId);
    void Compact();

    std::unique_ptr<UserPanelForm> m_form;
};
