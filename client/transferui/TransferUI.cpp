/*
 * Places four tabs over four pages that share one area and passes user actions to the page on
 * show. Tab clicks and the Show methods meet in ShowTab, which hides the other pages before it
 * shows its own. Shortcuts run from RunKey through ForVisible, which tells the two task pages from
 * the hosted ones. The hosted slots start with blank widgets, and ReplaceHosted swaps the real
 * pages in. The share-link calls go straight to the receive slot, whichever tab is open.
 */
#include "TransferUI.h"

#include "FileTransferUI.h"
#include "TransferHostedPage.h"
#include "client/records/TransferCodes.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"

#include <QApplication>
#include <QFrame>
#include <QThread>

namespace {
// This array and the next are indexed by Tab, so their order must follow that enum.
const char *const kTabTexts[] = {"上传", "下载", "接收", "云下载"};
const char *const kTabNames[] = {"btnUpload", "btnDownload", "btnReceive", "btnLinkTask"};
constexpr int kTabTop = 56;

// What the tab asks of a hosted page; null for the empty stand-in.
TransferHostedPage *Hosted(QWidget *page)
{
    // QWidget and TransferHostedPage are unrelated bases, so only a dynamic cast can cross from
    // one to the other. It succeeds when the page's class inherits both.
    return dynamic_cast<TransferHostedPage *>(page);
}

QWidget *EmptyPage(QWidget *parent, const char *name)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    // An explicit hide keeps the child hidden when its parent is shown. VisiblePage relies on that
    // flag.
    page->hide();
    return page;
}
} // namespace

// The tabs, pages and toast must all exist before the first page is shown: ShowTab walks through
// every tab and page, and UpdateLayout uses these members without null checks.
TransferUI::TransferUI(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("transferui"));
    setWindowTitle(QStringLiteral("Form"));
    setStyleSheet(QStringLiteral("color:#555555;\nborder:none;"));
    m_line = new QFrame(this);
    m_line->setObjectName(QStringLiteral("line"));
    m_line->setStyleSheet(QStringLiteral("border:1px solid #dddddd;"));
    m_line->setFrameShadow(QFrame::Sunken);
    m_line->setFrameShape(QFrame::HLine);
    m_toast = new CTipWindow(this);
    CreateTabs();
    m_uploadUI = new FileTransferUI(this, TRANSFER_UPLOAD);
    m_uploadUI->hide();
    m_downloadUI = new FileTransferUI(this, TRANSFER_DOWNLOAD);
    m_downloadUI->hide();
    m_receiveUI = EmptyPage(this, "ReceiveUI");
    m_linkTaskUI = EmptyPage(this, "LinkTaskUI");
    ShowUploadPage();
}

TransferUI::~TransferUI() = default;

void TransferUI::CreateTabs()
{
    for (int tab = 0; tab < TabCount; ++tab) {
        auto *button = new CLabelButton(this);
        button->setObjectName(QString::fromLatin1(kTabNames[tab]));
        button->SetText(QString::fromUtf8(kTabTexts[tab]));
        button->setAlignment(Qt::AlignCenter);
        button->SetTextColors(QColor(0x55, 0x55, 0x55), QColor(0x55, 0x55, 0x55));
        QFont font = button->font();
        font.setPointSize(QApplication::font().pointSize());
        button->setFont(font);
        // Tabs start at x 10, 100, 190 and 280, each 70 wide, which leaves gaps of 20.
        button->setGeometry(10 + 90 * tab, 0, 70, kTabTop);
        connect(button, &CLabelButton::clicked, this, &TransferUI::OnBtnClick);
        m_tabs[tab] = button;
    }
}

QWidget *TransferUI::Page(Tab tab) const
{
    switch (tab) {
    case UploadTab:
        return m_uploadUI;
    case DownloadTab:
        return m_downloadUI;
    case ReceiveTab:
        return m_receiveUI;
    default:
        return m_linkTaskUI;
    }
}

// Tests isHidden rather than isVisible, so the current page is found even while the whole transfer
// area is off screen. Callers that need it on screen must check isVisible themselves, as
// ForVisible does.
QWidget *TransferUI::VisiblePage() const
{
    for (Tab tab : {DownloadTab, UploadTab, ReceiveTab, LinkTaskTab}) {
        if (!Page(tab)->isHidden())
            return Page(tab);
    }
    return nullptr;
}

void TransferUI::ShowTab(Tab tab)
{
    for (int other = 0; other < TabCount; ++other) {
        m_tabs[other]->SetBottomBar(other == tab);
        if (other != tab)
            Page(Tab(other))->hide();
    }
    QWidget *page = Page(tab);
    // Task pages are laid out and shown before their Reset. A hosted page is brought up to date
    // first and shown last, and a blank page is just shown.
    if (tab == UploadTab || tab == DownloadTab) {
        auto *taskPage = static_cast<FileTransferUI *>(page);
        taskPage->UpdateLayout();
        taskPage->show();
        taskPage->Reset(true, true);
        return;
    }
    if (TransferHostedPage *hosted = Hosted(page)) {
        hosted->UpdateView();
        hosted->UpdateLayout();
    }
    page->show();
}

void TransferUI::ShowUploadPage()
{
    ShowTab(UploadTab);
}

void TransferUI::ShowDownloadPage()
{
    ShowTab(DownloadTab);
}

void TransferUI::ShowReceivePage()
{
    ShowTab(ReceiveTab);
}

void TransferUI::ShowLinkTaskPage()
{
    ShowTab(LinkTaskTab);
}

void TransferUI::OnBtnClick()
{
    for (int tab = 0; tab < TabCount; ++tab) {
        if (sender() == m_tabs[tab])
            ShowTab(Tab(tab));
    }
}

void TransferUI::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateLayout();
}

// The main window places this widget in its page area; the pages fill it
// under the tabs.
void TransferUI::UpdateLayout()
{
    const int w = width();
    const int h = height();
    m_line->setGeometry(0, kTabTop, w - 1, 1);
    // Hidden pages get their geometry too, so they already fit when their tab is opened. With a
    // height of 600 the line lies at y 56 and the pages take the 543 rows from y 57 down.
    for (int tab = 0; tab < TabCount; ++tab)
        Page(Tab(tab))->setGeometry(0, kTabTop + 1, w, h - kTabTop - 1);
    m_uploadUI->UpdateLayout();
    m_downloadUI->UpdateLayout();
    for (QWidget *page : {m_receiveUI, m_linkTaskUI}) {
        if (TransferHostedPage *hosted = Hosted(page))
            hosted->UpdateLayout();
    }
    m_toast->UpdatePosition();
}

// A count that arrives while the tab is not visible is dropped, not kept for later, so it must be
// set again once the tabs are shown.
void TransferUI::SetBadge(Tab tab, int count)
{
    if (m_tabs[tab]->isVisible())
        m_tabs[tab]->SetBadgeCount(count);
}

void TransferUI::SetUploadBadgeCount(int count)
{
    SetBadge(UploadTab, count);
}

void TransferUI::SetDownloadBadgeCount(int count)
{
    SetBadge(DownloadTab, count);
}

void TransferUI::SetLinkTaskBadgeCount(int count)
{
    SetBadge(LinkTaskTab, count);
}

// Runs exactly one of the two actions, or neither when the page is off screen or is a blank
// widget. isVisible also covers a hidden parent, so shortcuts do nothing while the transfer area
// is not on show.
template<typename TaskAction, typename HostedAction>
void TransferUI::ForVisible(TaskAction onTaskPage, HostedAction onHosted)
{
    QWidget *page = VisiblePage();
    if (!page || !page->isVisible())
        return;
    if (page == m_uploadUI || page == m_downloadUI)
        onTaskPage(static_cast<FileTransferUI *>(page));
    else if (TransferHostedPage *hosted = Hosted(page))
        onHosted(hosted);
}

void TransferUI::DeleteSelected()
{
    ForVisible([](FileTransferUI *page) { page->DeleteSelected(); },
               [](TransferHostedPage *page) { page->DeleteSelected(); });
}

void TransferUI::OpenSelected()
{
    ForVisible([](FileTransferUI *page) { page->OpenSelected(); },
               [](TransferHostedPage *page) { page->OpenSelected(); });
}

void TransferUI::Refresh()
{
    // For a task page Refresh and UpdateView are the same Reset; only hosted pages tell them
    // apart.
    ForVisible([](FileTransferUI *page) { page->Reset(true, true); },
               [](TransferHostedPage *page) { page->Refresh(); });
}

void TransferUI::UpdateView()
{
    ForVisible([](FileTransferUI *page) { page->Reset(true, true); },
               [](TransferHostedPage *page) { page->UpdateView(); });
}

void TransferUI::SelectAll()
{
    ForVisible([](FileTransferUI *page) { page->SelectAll(); },
               [](TransferHostedPage *page) { page->SelectAll(); });
}

// Addresses the link-task slot directly instead of using ForVisible, so on the other tabs the copy
// shortcut does nothing here.
void TransferUI::CopyLink()
{
    TransferHostedPage *hosted = Hosted(m_linkTaskUI);
    if (hosted && VisiblePage() == m_linkTaskUI && m_linkTaskUI->isVisible())
        hosted->CopyLink();
}

void TransferUI::SelectPrevious(bool extend)
{
    ForVisible([extend](FileTransferUI *page) { page->SelectPrevious(extend); },
               [extend](TransferHostedPage *page) { page->SelectPrevious(extend); });
}

void TransferUI::SelectNext(bool extend)
{
    ForVisible([extend](FileTransferUI *page) { page->SelectNext(extend); },
               [extend](TransferHostedPage *page) { page->SelectNext(extend); });
}

// Works whichever tab is open. While the slot holds a blank widget, no text counts as a share
// link.
bool TransferUI::IsShareLink(const QString &text)
{
    TransferHostedPage *hosted = Hosted(m_receiveUI);
    return hosted && hosted->IsShareLink(text);
}

QString TransferUI::OpenShareLink(const QString &text, bool report)
{
    TransferHostedPage *hosted = Hosted(m_receiveUI);
    return hosted ? hosted->OpenShareLink(text, report) : QString();
}

// Blocks the calling thread for kStopWaitMs, 500 ms; its event loop handles nothing during that
// time.
void TransferUI::StopTransfer()
{
    Infor trace(LOG_DEBUG, "TransferUI::StopTransfer");
    m_downloadUI->StopAll();
    m_uploadUI->StopAll();
    // The queue threads take the two stops before the caller stops the queues.
    QThread::msleep(kStopWaitMs);
}

void TransferUI::SetReceiveUI(QWidget *page)
{
    ReplaceHosted(&m_receiveUI, page, ReceiveTab);
}

void TransferUI::SetLinkTaskUI(QWidget *page)
{
    ReplaceHosted(&m_linkTaskUI, page, LinkTaskTab);
}

// Takes the address of the member, so that UpdateLayout and ShowTab below already see the new
// page. A null page puts a blank one back. The page passed in must not be the one already in the
// slot, because that one is deleted first.
void TransferUI::ReplaceHosted(QWidget **slot, QWidget *page, Tab tab)
{
    // Must be read before the delete. The new page starts hidden, and this is what decides whether
    // its tab is opened again.
    const bool shown = !(*slot)->isHidden();
    delete *slot;
    *slot = page ? page : EmptyPage(this, tab == ReceiveTab ? "ReceiveUI" : "LinkTaskUI");
    (*slot)->setParent(this);
    (*slot)->hide();
    UpdateLayout();
    if (shown)
        ShowTab(tab);
}

void TransferUI::OnNotifyMessage(QString msg, int type)
{
    m_toast->SetText(msg, type);
    m_toast->ShowTip();
}

void TransferUI::RunKey(Key key, bool extend)
{
    // Row steps are tried first, and a true result ends the call. Only they use extend; a key with
    // no case below is ignored.
    if (RunStepKey(key, extend))
        return;
    switch (key) {
    case Key::Refresh:
        Refresh();
        break;
    case Key::SelectAll:
        SelectAll();
        break;
    case Key::Copy:
        CopyLink();
        break;
    case Key::Delete:
        DeleteSelected();
        break;
    case Key::Open:
        OpenSelected();
        break;
    default:
        break;
    }
}
