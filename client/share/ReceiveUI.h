#pragma once

#include "client/transferui/TransferHostedPage.h"
#include "client/widgets/ListPageFrame.h"
#include "client/widgets/NoticeTarget.h"

class CLabelButton;
class CReceiveView;
class ListHeaderRow;
class QKeyEvent;
class QLineEdit;
class TransferUI;

// The 接收 page of the transfer area: the history of items saved from
// shares, and a box for a share link that opens the share through the
// access-code dialog and the received-share dialog. The main window's
// clipboard offer opens links through the same operations.
class ReceiveUI : public ListPageFrame, public TransferHostedPage, public NoticeTarget
{
    Q_OBJECT
public:
    // Tool-bar commands.
    static const int kDelete = 40;
    static const int kCancel = 41;

    explicit ReceiveUI(TransferUI *parent);

    // A share link's share code and access code; false with the error text
    // when the text is no share link.
    static bool
    ParseShareLink(QString text, QString *shareCode, QString *receiveCode, QString *error);
    QString OpenShare(QString shareCode, QString receiveCode, bool report);

    CReceiveView *GetView() const { return m_view; }
    QLineEdit *GetLinkEdit() const { return m_link; }
    CLabelButton *GetReceiveButton() const { return m_receive; }
    CLabelButton *GetClearButton() const { return m_clear; }

    // What the transfer area asks of its hosted page.
    void UpdateView() override;
    void UpdateLayout() override;
    void Refresh() override;
    void SelectAll() override;
    void DeleteSelected() override;
    void OpenSelected() override;
    void SelectPrevious(bool extend) override;
    void SelectNext(bool extend) override;
    bool IsShareLink(QString text) override;
    QString OpenShareLink(QString text, bool report) override;

public slots:
    void OnToolSelected(int command);
    void OnNotifyMessage(QString msg, int type) override;
    void OnSelectChange(bool allSelected, int selectNum);
    void OnShortcutActived(QKeyEvent *event, int id);
    void OnBtnClick();
    void OnEmpty(int mode, bool isempty);
    void on_checkBox_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateButtons();
    void CreateToolBar();
    void ClearHistory();
    static bool MainWindowHidden();

    ListHeaderRow *m_header = nullptr;
    CLabelButton *m_refresh = nullptr;
    CLabelButton *m_clear = nullptr;
    CLabelButton *m_receive = nullptr;
    QLineEdit *m_link = nullptr;
    CReceiveView *m_view = nullptr;
};
