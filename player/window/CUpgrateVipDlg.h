#pragma once

#include "common/widgets/CBaseDialog.h"

#include <QString>

class QLabel;

namespace player {

class CLabelButton;

// The prompt for a video the service has not transcoded yet: its place in
// the queue and the expected wait, refreshed every second from the hub; a
// speed-up, a push of the folder's untranscoded videos, and a download once
// the transcoding has failed. Closes by itself when the job is done.
class CUpgrateVipDlg : public CBaseDialog
{
    Q_OBJECT
public:
    explicit CUpgrateVipDlg(const QString &fileId, QWidget *parent = nullptr);

    void UpdateState();

    CLabelButton *ActionButton() const { return m_action; }
    CLabelButton *BatchCheck() const { return m_check; }
    QLabel *BatchLabel() const { return m_batch; }
    QLabel *TitleLabel() const { return m_title; }
    QLabel *NoteLabel() const { return m_note; }
    bool IsFailed() const { return m_failed; }

public slots:
    void onUpgrate();
    void onCheck();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void BuildForm();
    void ShowQueue(int count, int seconds);
    void ShowSpeedUp(bool running);

    QString m_fileId;
    bool m_failed = false;
    int m_timer = 0;
    CLabelButton *m_action = nullptr;
    CLabelButton *m_check = nullptr;
    QLabel *m_batch = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_note = nullptr;
};

// Whether the network is online, for the player window's watchdog.
bool IsPlayConnected();

} // namespace player
