#pragma once

#include "client/records/FileListRequest.h"
#include "common/widgets/CBaseWnd.h"

#include <QStringList>

class FolderPickerPage;

// The modeless picker of a subtitle file in the cloud for the video player.
// The files page creates it once and shows it again on every request;
// closing it only hides it, so the folder it showed is still there next time.
// While hidden it hands the browser's current page request back to the
// files page and takes its own again when shown.
class CNetPathWnd : public CBaseWnd
{
    Q_OBJECT
public:
    CNetPathWnd(QWidget *parent, bool local, QStringList list);

    void SetPid(QString pid) { m_pid = pid; }
    QString GetPid() const { return m_pid; }
    FolderPickerPage *GetPage() const { return m_page; }

    void OnCloseClicked() override;

signals:
    // id: the chosen file; srcdir: the folder shown; pid as set; sid: the
    // file's subtitle key.
    void selSubtitles(QString id, QString srcdir, QString pid, QString sid);

public slots:
    void OnBtnClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    FolderPickerPage *m_page = nullptr;
    QStringList m_selected;
    QString m_pid;
    FileListRequest m_ownRequest;
    FileListRequest m_outerRequest;
    bool m_holdsRequest = false;
};
