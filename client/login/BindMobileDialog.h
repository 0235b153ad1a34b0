#pragma once

#include "common/widgets/CBaseDialog.h"

class CLabelImage;
class CProgressBar;
class QLabel;
class QPushButton;
class UserVipLevel;

// "账号信息": the signed-in account (face, name with VIP badge, id, used
// space) and the way to bind a phone, which the service demands before the
// account may be used. Accepted once a phone is bound.
class BindMobileDialog : public CBaseDialog
{
    Q_OBJECT
public:
    // password: the digest of the password the user signed in with, or empty.
    BindMobileDialog(QWidget *parent, QString password);

    // Fills the view from the account record; true while it is incomplete
    // (no record yet, or the face image not downloaded yet).
    bool UpdateUser();

public slots:
    void on_bindmobile_clicked();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void BuildForm();

    QString m_password;
    int m_refreshTimerId = 0;
    QPushButton *m_modifyPassword;
    QLabel *m_name;
    CLabelImage *m_headPicture;
    UserVipLevel *m_vip;
    QLabel *m_id;
    QLabel *m_space;
    QPushButton *m_bindMobile;
    CProgressBar *m_spaceProgress;
};
