#pragma once

#include "client/widgets/ListStepTarget.h"
#include "client/widgets/NoticeTarget.h"

#include <QWidget>

class CLabelButton;
class CTipWindow;
class FileTransferUI;
class QFrame;

// The transfer area of the main window: four tabs (上传, 下载, 接收, 云下载)
// over four pages, one visible at a time: the upload and download task pages,
// the received-shares page and the offline-task page. The last two are built
// by layers of their own and handed in (SetReceiveUI, SetLinkTaskUI); until
// then their tabs show an empty page. Each is a TransferHostedPage as well.
class TransferUI : public QWidget, public NoticeTarget, public ListStepTarget
{
    Q_OBJECT
public:
    enum Tab { UploadTab, DownloadTab, ReceiveTab, LinkTaskTab, TabCount };
    static const int kStopWaitMs = 500;

    explicit TransferUI(QWidget *parent);
    ~TransferUI() override;

    void ShowUploadPage();
    void ShowDownloadPage();
    void ShowReceivePage();
    void ShowLinkTaskPage();
    void UpdateLayout();
    void UpdateView();

    // Only while the tabs are shown.
    void SetUploadBadgeCount(int count);
    void SetDownloadBadgeCount(int count);
    void SetLinkTaskBadgeCount(int count);

    // Keyboard shortcuts, for the visible page only.
    void DeleteSelected();
    void OpenSelected();
    void Refresh();
    void SelectAll();
    void CopyLink();
    void SelectPrevious(bool extend) override;
    void SelectNext(bool extend) override;
    void RunKey(Key key, bool extend) override;

    bool IsShareLink(const QString &text);
    QString OpenShareLink(const QString &text, bool report);
    // Stops every transfer before exit: a stop of all downloads and of all
    // uploads, then a pause so that the queues take them.
    void StopTransfer();

    // The hosted pages, each a TransferHostedPage; the previous one is deleted.
    void SetReceiveUI(QWidget *page);
    void SetLinkTaskUI(QWidget *page);

    FileTransferUI *UploadPage() const { return m_uploadUI; }
    FileTransferUI *DownloadPage() const { return m_downloadUI; }
    QWidget *ReceivePage() const { return m_receiveUI; }
    QWidget *LinkTaskPage() const { return m_linkTaskUI; }
    CLabelButton *TabButton(Tab tab) const { return m_tabs[tab]; }
    CTipWindow *Toast() const { return m_toast; }
    // The page of the visible tab.
    QWidget *VisiblePage() const;

public slots:
    void OnBtnClick();
    void OnNotifyMessage(QString msg, int type) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateTabs();
    void ShowTab(Tab tab);
    QWidget *Page(Tab tab) const;
    void ReplaceHosted(QWidget **slot, QWidget *page, Tab tab);
    void SetBadge(Tab tab, int count);
    // The visible page acts: a task page or a hosted one.
    template<typename TaskAction, typename HostedAction>
    void ForVisible(TaskAction onTaskPage, HostedAction onHosted);

    QFrame *m_line = nullptr;
    CLabelButton *m_tabs[TabCount] = {};
    FileTransferUI *m_uploadUI = nullptr;
    FileTransferUI *m_downloadUI = nullptr;
    QWidget *m_receiveUI = nullptr;
    QWidget *m_linkTaskUI = nullptr;
    CTipWindow *m_toast = nullptr;
};
