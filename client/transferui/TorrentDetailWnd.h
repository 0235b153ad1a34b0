#pragma once

#include "client/api/OfflineRequests.h"
#include "common/widgets/CBaseDialog.h"

#include <QStringList>

class CDirNode;
class CTipWindow;
class CheckButton;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TorrentDetailList;

// "新建BT种子任务": the files of a torrent description, the save folder and the
// sub-folder name; "开始下载" creates the offline task of the selected files
// and the window is accepted only once the service has created it.
class TorrentDetailWnd : public CBaseDialog
{
    Q_OBJECT
public:
    // The description outlives the window.
    TorrentDetailWnd(QWidget *parent, CDirNode *torrent);

    bool AddBtTask(QStringList ids, QString &error);
    bool ParseBtResult(QByteArray reply, QString &error);
    void SetSaveFolderText(QString folderName);
    void UpdateSelectionText();

    void LayoutTitleBar() override;
    // Return creates the task as "开始下载" does, rather than accepting
    // the window with nothing sent.
    void OnReturnPressed() override;

    TorrentDetailList *GetList() const { return m_list; }
    CTipWindow *GetTip() const { return m_tip; }

public slots:
    void OnSelectChange(bool allSelected, int selectNum);
    void OnShortcutActived(QKeyEvent *event, int id);
    void on_checkBox_clicked();
    void on_download_clicked();
    void on_cancel_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildForm();
    void BuildHeader();
    QPushButton *AddButton(const char *name, const QString &text, const QRect &geometry);
    void ShowTip(const QString &text, int kind);
    static bool TakeBtReply(const OfflineRequests::LinkTaskReply &reply, QString &error);

    CDirNode *m_torrent;
    QWidget *m_header = nullptr;
    CheckButton *m_checkBox = nullptr;
    QLabel *m_savePid = nullptr;
    QLineEdit *m_savePath = nullptr;
    QLabel *m_selected = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_download = nullptr;
    TorrentDetailList *m_list = nullptr;
    CTipWindow *m_tip = nullptr;
    // The key of the last add request's encoded body, for its reply's "data".
    QString m_messageKey;
};
