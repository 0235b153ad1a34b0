#pragma once

#include "client/api/OfflineRequests.h"
#include "common/widgets/CBaseDialog.h"

#include <QList>
#include <QStringList>

#include <functional>

class CFileNode;
class CLabelButton;
class CTipDialog;
class CTipWindow;
class QLabel;
class QMenu;
class QPushButton;
class QTextEdit;

// "添加云下载": links, one a line, become offline tasks in one request; a
// local torrent file is uploaded into the drive and its files offered for
// selection. Shows the month's quota and the cloud folder the tasks are saved
// to, which is remembered per user.
class NewLinkTaskDialog : public CBaseDialog
{
    Q_OBJECT
public:
    static const int kMaxLinks = 512;
    // Runs the cloud folder picker; true with the chosen folder's id. The
    // file browser installs it at start-up.
    using FolderPicker = std::function<bool(QWidget *parent, QString *folderId)>;
    static void SetFolderPicker(FolderPicker picker);

    explicit NewLinkTaskDialog(QWidget *parent);

    void Reset();
    bool IsBtTaskAdded() const { return m_btTaskAdded; }

    bool CollectLinks(QStringList *out);
    static bool IsValidLink(const QString &link);
    bool AddLinks(QStringList links);
    bool CreateMultiOfflineTask(QStringList links,
                                QString &error,
                                int &errorCode,
                                QList<FailedLink> &failed);
    bool
    ParseOfflineResult(QByteArray reply, QString &error, int &errorCode, QList<FailedLink> &failed);
    bool GetQuota();
    bool UpdateQuota();
    static bool ParseQuota(QByteArray reply, QuotaInfo *quota);
    void SetSavePath(QString id, QString name);

    // Torrent upload: the drive's torrent folder, the broker's form
    // parameters, the form post to object storage, then the torrent's files.
    bool AddBtTask(QString torrentPath, QString &error);
    bool GetTorrentCid(QString &cid, QString &error);
    bool SampleInitUpload(QString path, QString target, UploadFormInfo *info, QString &error);
    bool NormalUpload(
        QString path, QString target, UploadFormInfo *info, CFileNode *node, QString &error);
    static bool ParseTorrentCid(QByteArray reply, QString &cid, QString &error);
    static bool ParseSampleInitUpload(QByteArray reply, UploadFormInfo *info, QString &error);
    static bool ParseNormalUpload(QByteArray reply, CFileNode *node, QString &error);

    // The quota pop-up, placed above the help button; the caller runs and
    // deletes it.
    QMenu *BuildQuotaMenu();
    QPoint QuotaMenuPos(QSize popupSize) const;

    // Return sends the links, as "开始下载" does.
    void OnReturnPressed() override;

    QString GetSaveId() const { return m_saveId; }
    QString GetSaveName() const { return m_saveName; }
    const QuotaInfo &GetQuotaInfo() const { return m_quota; }
    QTextEdit *GetEdit() const { return m_edit; }
    QLabel *GetSaveLabel() const { return m_savePath; }
    QLabel *GetQuotaLabel() const { return m_quotaLabel; }
    CLabelButton *GetHelpButton() const { return m_help; }
    CTipWindow *GetToast() const { return m_toast; }
    CTipDialog *GetBusy() const { return m_busy; }

public slots:
    void on_change_save_path_clicked();
    void on_add_bt_task_clicked();
    void on_download_clicked();
    void OnBtnClick();

private:
    void BuildForm();
    QPushButton *AddButton(const char *name, const QString &text, const QRect &geometry);
    void ShowTip(const QString &text, int kind);
    void ShowBusy(const QString &text);
    static bool TakeLinkTaskReply(const OfflineRequests::LinkTaskReply &reply,
                                  QString &error,
                                  int &errorCode,
                                  QList<FailedLink> &failed);
    QString SavedFolderFile() const;
    void CheckSavedFolder();

    QTextEdit *m_edit = nullptr;
    QLabel *m_savePath = nullptr;
    QPushButton *m_changeSavePath = nullptr;
    QLabel *m_quotaLabel = nullptr;
    CLabelButton *m_help = nullptr;
    CTipWindow *m_toast = nullptr;
    CTipDialog *m_busy = nullptr;
    QString m_saveId;
    QString m_saveName;
    QuotaInfo m_quota;
    bool m_btTaskAdded = false;
    // The key of the last add request's encoded body, for its reply's "data".
    QString m_messageKey;
};
