#pragma once

#include "client/widgets/BaseMainWindow.h"

class CLabelImage;
class QLabel;
class UserVipLevel;

// The window a signed-in user sees until the main window's pages exist: the
// account (face, name, id, VIP badge) and the uploads waiting for the upload
// engine. Later starts of the program hand it their command lines.
class SignedInWindow : public BaseMainWindow
{
    Q_OBJECT
public:
    explicit SignedInWindow(QWidget *parent = nullptr);

public slots:
    // "--exit" ends the program; "--upload_task=" paths join the pending
    // uploads; then the window comes to the front.
    void onAppMsg(QString msg);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // True while the view is incomplete (no record or no face image yet).
    bool UpdateUser();
    void UpdatePendingUploads();

    int m_refreshTimerId = 0;
    CLabelImage *m_face;
    QLabel *m_name;
    QLabel *m_id;
    UserVipLevel *m_vip;
    QLabel *m_uploads;
};
