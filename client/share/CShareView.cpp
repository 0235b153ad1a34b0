/*
 * Lists the user's shares and carries out the commands that need no change on the service: copying
 * links, appealing and opening. Page requests, data checks and scrolling go through the
 * FolderPageWaiter, whose node supplies the entries that ShowChildren hands to the base list.
 * Commands start from the selected ids and look the entries up in that node when they run, so an
 * id without a loaded entry is skipped.
 */
#include "CShareView.h"

#include "CShareItem.h"
#include "ShareFileDialog.h"
#include "ShareStateText.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/widgets/CustomListWidget.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/FolderPageWaiter.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>

namespace {
const QString kLinkHeader = QStringLiteral("复制单个分享链接和访问码到Vyn App可以直接打开\n");

// Copying skips the shares the review refused: their links lead nowhere.
bool IsRefused(int state)
{
    return state == 2 || state == 3 || state == 6;
}
} // namespace

CShareView::CShareView(QWidget *page, int itemWidth, int itemHeight)
    : CListView(page, itemWidth, itemHeight)
    , m_waiter(new FolderPageWaiter(this, "check share data is ready..."))
{}

const CDirNode &CShareView::GetNode() const
{
    return m_waiter->Node();
}

void CShareView::RequestFolder(QString id)
{
    m_waiter->RequestPage(id, 0, false, false);
}

void CShareView::SetNavPosition(QString id, int page, bool reset)
{
    m_waiter->SetNavPosition(id, page, reset, reset);
}

bool CShareView::CheckData()
{
    return m_waiter->CheckData();
}

void CShareView::ShowChildren(bool reset)
{
    SetData(m_waiter->Node().GetChildren(), reset, true);
}

// Drops the cached folder and waits for its first page again.
void CShareView::Reload()
{
    // The id is copied before RemoveDirNode drops the cached folder it was read from.
    const QString id = m_waiter->Node().GetId();
    DataCenter::GetInstance()->RemoveDirNode(id);
    RequestFolder(id);
}

void CShareView::CreateItem()
{
    auto *item = new CShareItem(GetList(), GetItemWidth(), GetItemHeight());
    item->CreateWidgets();
    AppendItem(item);
}

void CShareView::FillItems()
{
    // The cast relies on CreateItem appending CShareItem rows and no other type.
    BindRows([](CListItem *row, CNode *entry) { static_cast<CShareItem *>(row)->SetData(entry); });
}

void CShareView::OnScrollTo(int value)
{
    m_waiter->OnScrollTo(value, GetScrollBar()->maximum());
}

void CShareView::OpenSelected() {}

void CShareView::OnViewModeChanged() {}

// Gives a pointer into the waiter's node, which the caller doesn't own and shouldn't keep across
// Reload. Callers treat null as "not loaded" and skip the entry.
CNode *CShareView::Entry(const QString &id) const
{
    CNode *entry = nullptr;
    m_waiter->Node().GetChildById(id, &entry);
    return entry;
}

QList<CNode *> CShareView::SelectedEntries() const
{
    QList<CNode *> entries;
    for (const QString &id : GetSelectedIds()) {
        if (CNode *entry = Entry(id))
            entries.append(entry);
    }
    return entries;
}

// Combines the flags of the selected shares that have both a row and an entry, and works out which
// renewal command to offer. An empty selection gives no flags, no code and kRenew.
int CShareView::GetSelectionFlags(int *flags, bool *hasCode)
{
    *flags = 0;
    *hasCode = false;
    int mode = kRenew;
    int counted = 0;
    bool appealable = false;
    for (const QString &id : GetSelectedIds()) {
        const CNode *entry = Entry(id);
        if (!GetItemById(id) || !entry)
            continue;
        // Counted before the failed states are skipped, so a single failed share can still get
        // kAppealable.
        ++counted;
        appealable = entry->CanGlobalAppeal();
        const int state = entry->GetShareState();
        if (IsFailedShareState(state)) {
            *flags |= kFailed;
            continue;
        }
        if (state == 7) {
            *flags |= kExpired;
        } else {
            *flags |= kActive;
            if (m_waiter->Node().CanDefineReceiveCode())
                *flags |= kCodeDefinable;
            // One share without automatic renewal settles the mode: with shares that have it on,
            // off and on, mode goes kRenewalOff, kRenewalOn and then stays. Shares with expire
            // time -1 don't take part, so a selection of just those and expired ones keeps kRenew.
            if (entry->GetShareExpireTime() != -1 && mode != kRenewalOn)
                mode = entry->IsAutoRenewal() ? kRenewalOff : kRenewalOn;
        }
        if (!entry->GetPickCode().isEmpty())
            *hasCode = true;
    }
    if (counted == 1 && appealable)
        *flags |= kAppealable;
    return mode;
}

void CShareView::CopySelectedLinks()
{
    if (GetSelectedIds().isEmpty())
        return;
    QString text;
    for (const CNode *entry : SelectedEntries()) {
        if (IsRefused(entry->GetShareState()))
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        // A share with code ab12 becomes its URL followed by "?password=ab12#", with the name on
        // the next line; a blank line separates two shares.
        text += QStringLiteral("%1?password=%2#\n%3")
                    .arg(entry->GetShareUrl(), entry->GetPickCode(), entry->GetName());
    }
    QApplication::clipboard()->setText(kLinkHeader + text);
    emit notifyMessage(QStringLiteral("复制成功"), 3);
}

void CShareView::AppealSelected()
{
    const QStringList ids = GetSelectedIds();
    if (ids.isEmpty())
        return;
    // The appeal covers the first selected share, in line with kAppealable being offered for a
    // single one.
    const CNode *entry = Entry(ids.first());
    if (!entry)
        return;
    OpenUrl(ShareFileDialog::AppealUrl(entry->GetSnapId()), QString());
}

void CShareView::OpenItem(QString id)
{
    const CNode *entry = Entry(id);
    if (!entry)
        return;
    // The entry may go with a reload while the dialog runs.
    const QString receiveCode = entry->GetPickCode();
    CListView::OpenItem(id);
    ShareFileDialog dialog(this);
    dialog.SetShareCode(id, receiveCode);
    dialog.exec();
}
