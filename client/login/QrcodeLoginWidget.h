#pragma once

#include "client/records/LoginInfo.h"
#include "client/records/QrcodeInfo.h"

#include <QWidget>

class CheckButton;
class ImageButton;
class QLabel;

// The QR-code half of the login window: fetches a code from the QR-code host,
// shows it, has a CLoginThread poll its scan status and mirrors that status
// every 500 ms. Reports a QR sign-in once with login_success(); with the
// auto-login box ticked it saves whichever sign-in was stored for the next start.
class QrcodeLoginWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QrcodeLoginWidget(QWidget *parent = nullptr);
    ~QrcodeLoginWidget() override;

    // The login window's form; the panel uses its scanstatus, qrcodeimg and
    // qrauto_login. Fetches the first code.
    template<typename Form>
    void Init(Form *form)
    {
        Init(form->scanstatus, form->qrcodeimg, form->qrauto_login);
    }
    void Init(QLabel *scanStatus, ImageButton *qrcodeImg, CheckButton *autoLogin);
    // A new code and a restarted timer, after an abandoned sign-in.
    void Refresh();
    // What the timer does once any panel stored a sign-in, at once: the login
    // window closes before the next tick would come.
    void CheckSignedIn();

    // Shortens the 500 ms tick of panels started afterwards for tests; 0 puts
    // it back.
    static void SetTickForTest(int ms);

signals:
    void login_success();
    void signal_update_qrcode();

public slots:
    void slot_update_qrcode();
    void on_qrcodeimg_clicked();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void BuildOverlay();
    void SetOverlayVisible(bool visible);
    void ShowInvalid(const QString &text);
    void ShowCode(const QrcodeInfo &info);
    void ShowScanState(const QrcodeInfo &info);
    void SetScanStatus(const QString &text, const QString &style);
    void StartPolling();
    void StopPolling();
    void SaveSignIn(const LoginInfo &login);
    void FinishSignIn(const LoginInfo &login);
    int GetQRCodeToken(QrcodeInfo *info);
    int ParseToken(const QByteArray &reply, QrcodeInfo *info);
    int GetQRCodeImage(QrcodeInfo *info);
    int ParseImage(const QByteArray &reply, QrcodeInfo *info);

    QLabel *m_scanStatus = nullptr;
    ImageButton *m_qrcodeImg = nullptr;
    CheckButton *m_autoLogin = nullptr;
    int m_timerId = 0;
    // The registry id of the polling thread started last; the registry owns it.
    QString m_pollId;
    QWidget *m_cover = nullptr;
    QLabel *m_refreshIcon = nullptr;
    QLabel *m_coverText = nullptr;
    // The sign-in of the current code has been reported.
    bool m_reported = false;
    // A refresh waits for its requests; a click meanwhile must not start another.
    bool m_refreshing = false;

    static int s_tickMs;
};
