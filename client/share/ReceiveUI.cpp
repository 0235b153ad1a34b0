/*
 * Lists what was received from shares and opens further shares from a link. A link is split into
 * share code and access code, ReceiveCodeDialog fetches the details and asks for a code if
 * necessary, and ShareFileDialog then takes over. The view's signals update the selection display,
 * the empty state and the toast, while buttons, toolbar and hosted-page calls act on the view. The
 * widgets sit at positions computed by hand, which every resize works out again.
 */
#include "ReceiveUI.h"

#include "CReceiveView.h"
#include "ListHeaderRow.h"
#include "ReceiveCodeDialog.h"
#include "ShareFileDialog.h"
#include "client/core/DataCenter.h"
#include "client/core/PageNavigator.h"
#include "client/core/PageRefresher.h"
#include "client/transferui/TransferUI.h"
#include "client/widgets/CToolBar.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

ReceiveUI::ReceiveUI(TransferUI *parent)
    : ListPageFrame(parent)
{
    setObjectName(QStringLiteral("ReceiveUI"));
    setStyleSheet(QStringLiteral("color:#555555;\nborder:none;"));
    m_header = new ListHeaderRow(this,
                                 {{QStringLiteral("状态"), 0},
                                  {QStringLiteral("大小"), 0},
                                  {QStringLiteral("时间"), 0},
                                  {QStringLiteral("位置"), 180}});
    // The select-all box belongs to the header row, so it is handed to the frame before
    // GetCheckBox is used in the next statement.
    SetHeader(m_header, m_header->GetCheckBox());
    connect(GetCheckBox(), &CheckButton::clicked, this, &ReceiveUI::on_checkBox_clicked);
    MakePrompt(QStringLiteral("暂无接收"));
    CreateButtons();
    m_view = new CReceiveView(this, 40, 40);
    SetList(m_view);
    CreateToolBar();
    MakeToast();
    connect(m_view, &CReceiveView::notifyMessage, this, &ReceiveUI::OnNotifyMessage);
    connect(m_view, &CListView::selectChange, this, &ReceiveUI::OnSelectChange);
    connect(m_view, &CListView::shortcutActived, this, &ReceiveUI::OnShortcutActived);
    connect(m_view, &CListView::empty, this, &ReceiveUI::OnEmpty);
}

void ReceiveUI::CreateButtons()
{
    // All three buttons share one slot, OnBtnClick, which tells them apart by the sender.
    const auto button = [&](const char *name, const QString &label) {
        CLabelButton *created = BorderedButton(this, name, label);
        connect(created, &CLabelButton::clicked, this, &ReceiveUI::OnBtnClick);
        return created;
    };
    m_refresh = button("refreshButton", QStringLiteral("刷新"));
    m_clear = button("clearButton", QStringLiteral("清空"));
    m_receive = button("receiveButton", QStringLiteral("接收"));
    m_link = new QLineEdit(this);
    m_link->setObjectName(QStringLiteral("linkEdit"));
    m_link->setFixedSize(200, 30);
    QString menu;
    DataCenter::GetInstance()->GetMenuStyle(&menu);
    m_link->setStyleSheet(
        menu + QStringLiteral("QLineEdit{border:1px solid #dedede;border-radius:4px;}"));
}

void ReceiveUI::CreateToolBar()
{
    const QList<ToolItemInfo> tools{
        Tool(kDelete, QStringLiteral("删除"), "Navigator_Delete_select"),
        Tool(kCancel, QStringLiteral("取消"), "quxiao_blue")};
    connect(MakeToolBar(tools), &CToolBar::selected, this, &ReceiveUI::OnToolSelected);
}

void ReceiveUI::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateLayout();
}

void ReceiveUI::UpdateView()
{
    ResetSelection();
    m_view->ShowReceived();
}

void ReceiveUI::Refresh()
{
    ResetSelection();
    m_view->Reload();
    OnNotifyMessage(QStringLiteral("刷新成功"), 3);
}

void ReceiveUI::SelectAll()
{
    m_view->SelectAll(true, true);
}

void ReceiveUI::DeleteSelected()
{
    m_view->DeleteSelected();
}

// Opens the first selected entry even when several are selected; without a selection, or with an
// empty id, nothing happens.
void ReceiveUI::OpenSelected()
{
    const QStringList ids = m_view->GetSelectedIds();
    if (!ids.isEmpty() && !ids.first().isEmpty())
        m_view->OpenReceived(ids.first());
}

void ReceiveUI::SelectPrevious(bool extend)
{
    m_view->SelectPrevious(extend, 1);
}

void ReceiveUI::SelectNext(bool extend)
{
    m_view->SelectNext(extend, 1);
}

// Runs the whole parse and drops the parts, so a link whose code contains a forbidden character
// does not count as a share link either.
bool ReceiveUI::IsShareLink(QString text)
{
    QString shareCode;
    QString receiveCode;
    QString error;
    return ParseShareLink(text, &shareCode, &receiveCode, &error);
}

QString ReceiveUI::OpenShareLink(QString text, bool report)
{
    QString shareCode;
    QString receiveCode;
    QString error;
    if (!ParseShareLink(text, &shareCode, &receiveCode, &error)) {
        OnNotifyMessage(error, 2);
        return error;
    }
    return OpenShare(shareCode, receiveCode, report);
}

// Without a PageNavigator the window counts as not hidden, and opening a share goes on.
bool ReceiveUI::MainWindowHidden()
{
    PageNavigator *window = PageNavigator::Instance();
    return window && !window->IsWindowShown();
}

// Returns the message when the share cannot be opened, and an empty text when it was handled,
// dropped or cancelled. With report set, the message also appears as a toast. The window is tested
// again before each dialog, because it may have been hidden while Verify or the code dialog was
// running, and a dialog should not pop up over a hidden window.
QString ReceiveUI::OpenShare(QString shareCode, QString receiveCode, bool report)
{
    if (MainWindowHidden())
        return QString();
    ReceiveCodeDialog codeDialog(this, shareCode, receiveCode);
    const bool verified = codeDialog.Verify();
    // Without report, a share of the user's own is dropped silently. The test has to follow
    // Verify, which brings the sharer's id.
    if (!report && codeDialog.IsOwnShare())
        return QString();
    if (!verified) {
        if (MainWindowHidden() || codeDialog.exec() != QDialog::Accepted)
            return QString();
    }
    // The text decides here and not verified, since Verify also returns true for failures that a
    // code would not cure.
    const QString error = codeDialog.GetErrorText();
    if (!error.isEmpty()) {
        if (report)
            OnNotifyMessage(error, 2);
        return error;
    }
    const QString code = codeDialog.GetReceiveCode();
    ShareSnapInfo info;
    codeDialog.GetShareInfo(&info);
    QString blocked;
    // The listed states stop the share with a reason; any other value goes on to the dialog. State
    // 4, for example, gives "该分享链接已取消".
    switch (info.share_state) {
    case 2:
    case 3:
    case 6:
    case 10:
    case 11:
        blocked = QStringLiteral("审核失败");
        break;
    case 4:
        blocked = QStringLiteral("已取消");
        break;
    case 5:
        blocked = QStringLiteral("已删除");
        break;
    default:
        break;
    }
    if (!blocked.isEmpty()) {
        const QString message = QStringLiteral("该分享链接%1").arg(blocked);
        // The clipboard offer shows the returned text itself.
        if (report)
            OnNotifyMessage(message, 2);
        return message;
    }
    if (MainWindowHidden())
        return QString();
    ShareFileDialog shareDialog(this);
    shareDialog.SetShareCode(shareCode, code);
    // The list and the folder in the main window may both be out of date now. The folder's id is
    // read from the dialog object after it has closed, which works because the object lives until
    // the function ends.
    if (shareDialog.exec() == QDialog::Accepted) {
        ResetSelection();
        m_view->Reload();
        raise();
        activateWindow();
        if (PageRefresher *window = PageRefresher::Instance())
            window->RefreshFolder(shareDialog.targetCid);
    }
    return QString();
}

void ReceiveUI::OnBtnClick()
{
    // sender() is set while a signal is being delivered; called outside one, it gives null and no
    // branch is taken.
    QObject *button = sender();
    if (button == m_receive)
        OpenShareLink(m_link->text(), true);
    else if (button == m_refresh)
        Refresh();
    else if (button == m_clear)
        ClearHistory();
}

void ReceiveUI::ClearHistory()
{
    MyMessageBox box(this, QStringLiteral("信息提示"), QStringLiteral("确认要清空所有记录吗？"));
    box.SetTipText(QStringLiteral("仅删除记录，不会删除云端文件！"));
    if (box.exec() == QDialog::Accepted)
        m_view->ClearAll();
}

void ReceiveUI::OnToolSelected(int command)
{
    if (command == kDelete)
        m_view->DeleteSelected();
    else if (command == kCancel)
        m_view->ClearSelection();
}

void ReceiveUI::OnNotifyMessage(QString msg, int type)
{
    ShowToast(msg, type);
}

void ReceiveUI::OnSelectChange(bool allSelected, int selectNum)
{
    ShowSelection(allSelected, selectNum);
}

void ReceiveUI::OnShortcutActived(QKeyEvent *, int id)
{
    ForwardShortcut(id);
}

void ReceiveUI::OnEmpty(int, bool isempty)
{
    ShowEmpty(isempty);
}

void ReceiveUI::on_checkBox_clicked()
{
    SelectAllFromCheckBox();
}

void ReceiveUI::UpdateLayout()
{
    // The right-hand widgets are placed back from the right edge. With w at 900 the button starts
    // at 830, and the link box is 300 wide and runs from 525 to 825. Below a width of 600 the box
    // stays at 200.
    const int w = width();
    GetToolBar()->setGeometry(160, 12, GetToolBar()->GetTotalWidth(), 26);
    m_refresh->setGeometry(15, 12, 60, 26);
    m_clear->setGeometry(85, 12, 60, 26);
    m_receive->setGeometry(w - 70, 12, 60, 26);
    const int linkWidth = qMax(200, w / 3);
    m_link->setFixedSize(linkWidth, 26);
    m_link->move(w - 70 - 5 - linkWidth, 12);
    // A width of 900 gives 263; qMax keeps a very narrow page from asking for a negative width.
    m_header->GetName()->setFixedWidth(qMax(0, (w - 110) / 3));
    LayoutFrame({49, 0, 16});
}
