// The my-shares page: every state a share can show, and the tool bar for the
// kinds of selection (active, renewing automatically, expired, refused,
// blocked), and the empty page.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/browser/CFileSystemThread.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/share/CShareView.h"
#include "client/share/ShareUI.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/support/FakeApi.h"

namespace {
// Shows the my-shares page over a table of sample shares and selects rows to bring up the
// different tool bars. Page() first has PrepareAccount() reset the fake account, fill it through
// AddSample(), sign in and cache the listing in DataCenter; only then is the page constructed and
// loaded. The service's clock is held at kNow while the listing is made, so expiry does not depend
// on the day of the run. Entries pick rows by their index in kSamples, so reordering the table
// changes what they show.
constexpr qint64 kNow = 1718600000;
constexpr qint64 kDay = 86400;

struct Sample
{
    // Serves both as the key of the share in the fake account and as the id by which Page()
    // selects the row, so it must be unique.
    const char *code;
    const char *item; // a name with a dot is a file, several names are separated by "|"
    int state;
    qint64 expireTime; // -1: never
    bool autoRenewal;
    const char *receiveCode;
    bool blocked;
    int receiveCount;
};

// Newest first, as the list shows them.
const Sample kSamples[] = {
    {"sw7ab3kq9m1", "项目资料", 1, kNow + 7 * kDay, false, "k9m2", false, 12},
    {"sw7ab3kq9m2", "旅行视频.mp4", 1, kNow + 30 * kDay, true, "", false, 3},
    {"sw7ab3kq9m3", "年度报告.docx|预算.xlsx|演示.ppt", 1, -1, false, "a7c4", false, 0},
    {"sw7ab3kq9m4", "设计稿.psd", 0, kNow + kDay, false, "", false, 0},
    {"sw7ab3kq9m5", "会议记录.pdf", 1, kNow - 2 * kDay, false, "x3t8", false, 5},
    {"sw7ab3kq9m6", "相册", 2, kNow + 7 * kDay, false, "", false, 0},
    {"sw7ab3kq9m7", "安装包.rar", 9, kNow + 7 * kDay, false, "", false, 0},
    {"sw7ab3kq9m8", "电影合集", 1, kNow + 7 * kDay, false, "", true, 41},
    {"sw7ab3kq9m9", "说明.txt", 8, kNow + 7 * kDay, false, "", false, 0},
};

void AddSample(FakeState &state, const Sample &sample, qint64 createTime)
{
    FakeShare share;
    // "年度报告.docx|预算.xlsx|演示.ppt" yields three files in one share; a name without "|" yields a
    // single item.
    for (const QString &name : QString::fromUtf8(sample.item).split(QLatin1Char('|'))) {
        if (name.contains(QLatin1Char('.'))) {
            FakeEntry entry;
            entry.userId = FakeApi::kUserId;
            entry.name = name;
            // Derives a size below 900000 bytes from the creation time, so it varies between
            // shares but not between runs: row 1 is created at 1718248983 and gets 148983 bytes.
            entry.content = QByteArray(int(createTime % 900000), 'x');
            share.fileIds.append(state.AddEntry(entry));
        } else {
            share.fileIds.append(FakeRouteHelpers::AddFolder(state, FakeApi::kUserId, 0, name));
        }
    }
    share.createTime = createTime;
    share.state = sample.state;
    share.expireTime = sample.expireTime;
    share.autoRenewal = sample.autoRenewal;
    share.receiveCode = QString::fromLatin1(sample.receiveCode);
    // One sample flag sets both fields, so a blocked share here can also be appealed.
    share.haveVioFile = share.canGlobalAppeal = sample.blocked;
    share.receiveCount = sample.receiveCount;
    state.Record(FakeApi::kUserId).shares.insert(QString::fromLatin1(sample.code), share);
}

// Signs in the sample account (a VIP) with its shares, or none, and lists them.
void PrepareAccount(bool filled)
{
    FakeService &service = GalleryService::Api().Service();
    const FakeSession session = service.Edit([filled](FakeState &state) {
        FakeUserRecord &record = state.Record(FakeApi::kUserId);
        // The account is shared by the entries; without clearing, the empty page would list shares
        // of an entry built earlier.
        record.shares.clear();
        record.profile.mark = 1;
        state.SetNow(kNow);
        if (filled) {
            qint64 created = kNow - 3 * kDay;
            for (const Sample &sample : kSamples) {
                AddSample(state, sample, created);
                // Each row is a day and 5417 seconds older than the one before, which keeps the
                // table's order, newest first.
                created -= kDay + 5417;
            }
        }
        return state.SignIn(FakeApi::kUserId);
    });
    DataCenter *center = DataCenter::GetInstance();
    center->SetLoginInfo({{QStringLiteral("cookie"), QString::fromLatin1(session.CookieText())}},
                         QString::number(FakeApi::kUserId),
                         0);
    FileListRequest request;
    request.cid = QString::fromLatin1(ShareFolderId);
    CDirNode page;
    page.SetId(request.cid);
    CFileSystemThread::LoadSharePage(request, &page);
    // Drops a listing cached by an earlier entry before the new one goes in.
    center->RemoveDirNode(request.cid);
    center->SetDirNode(page);
    // Undoes the fixed time once the listing is loaded. The returned 0 is not used.
    service.Edit([](FakeState &state) {
        state.SetNow(0);
        return 0;
    });
}

// The page with the shares of those sample rows selected.
QWidget *Page(bool filled, const QList<int> &selected)
{
    PrepareAccount(filled);
    auto *page = new ShareUI(nullptr);
    page->setStyleSheet(QStringLiteral("ShareUI{background:#ffffff;}"));
    // Lets a QWidget subclass paint the background its style sheet asks for.
    page->setAttribute(Qt::WA_StyledBackground);
    page->resize(1100, 560);
    page->ReloadPage();
    page->UpdateLayout();
    page->LoadPage();
    page->GetView()->CheckData();
    // Rows are not range-checked: they must lie between 0 and 8 and need a filled account.
    for (int row : selected)
        page->GetView()->SetItemSelected(QString::fromLatin1(kSamples[row].code), true);
    // The list tells a page that is not shown yet nothing of its selection.
    if (!selected.isEmpty())
        page->OnSelectChange(false, selected.size());
    return page;
}
} // namespace

VYN_GALLERY("my_shares_page_active", [] { return Page(true, {0}); });
VYN_GALLERY("my_shares_page_auto_renewal", [] { return Page(true, {1}); });
// Mixes row 4, which ran out two days before kNow, with row 2, which never expires.
VYN_GALLERY("my_shares_page_expired", [] { return Page(true, {4, 2}); });
// Rows 5 and 6 carry two different states, 2 and 9.
VYN_GALLERY("my_shares_page_failed", [] { return Page(true, {5, 6}); });
VYN_GALLERY("my_shares_page_blocked", [] { return Page(true, {7}); });
VYN_GALLERY("my_shares_page_empty", [] { return Page(false, {}); });
