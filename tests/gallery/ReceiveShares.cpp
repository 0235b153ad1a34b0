// The 接收 page with its records, the access-code dialog with an error line,
// and the received-share dialog normal, under review, expired and one's own.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/browser/CFileSystemThread.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/share/CReceiveView.h"
#include "client/share/ReceiveCodeDialog.h"
#include "client/share/ReceiveUI.h"
#include "client/share/ShareFileDialog.h"
#include "client/share/ShareFileView.h"
#include "common/ServiceHosts.h"
#include "testing/fakeservice/FakeDriveItems.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/fakeservice/FakeUserInfoRoutes.h"
#include "testing/support/FakeApi.h"

#include <QLineEdit>

namespace {
// Has to differ from FakeApi::kUserId, because a share of the signed-in account is the separate
// case of share_dialog_own.
constexpr qint64 kSharer = 20002;

// Adds one file or folder and returns its id, which callers use as the parent of further entries
// or in a share. A negative size makes a folder without content; 20480 makes a file of that many x
// characters.
qint64 Add(FakeState &state, qint64 owner, qint64 parent, const QString &name, int size)
{
    FakeEntry entry;
    entry.userId = owner;
    entry.parentId = parent;
    entry.name = name;
    entry.folder = size < 0;
    entry.content = entry.folder ? QByteArray() : QByteArray(size, 'x');
    // For a .jpg the number is no length: it is passed on to Picture, whose bytes replace the
    // filler, so 西湖.jpg with 4 doesn't end up as a file of 4 bytes.
    if (name.endsWith(QLatin1String(".jpg")))
        entry.content = FakeDriveItems::Picture(size);
    return state.AddEntry(entry);
}

// The sample accounts: the signed-in one with received items, a sharer with
// shares in each state, and a share of the signed-in account itself.
void Prepare()
{
    // Each entry here calls Prepare, and all of them share one fake service. The flag makes sure
    // that the account, files and shares are added only once per process.
    static bool prepared = false;
    FakeService &service = GalleryService::Api().Service();
    const FakeSession session = service.Edit([](FakeState &state) {
        if (!prepared) {
            prepared = true;
            state.AddAccount(kSharer, QStringLiteral("小王"), QStringLiteral("pw"));
            FakeProfile &profile = state.Record(kSharer).profile;
            profile.faceUrl = FakeFaceUrl(ServiceHosts::Host("face"), kSharer);
            profile.faceImage = FakeDriveItems::Picture(11);
            const qint64 trip = Add(state, kSharer, 0, QStringLiteral("旅行照片"), -1);
            Add(state, kSharer, trip, QStringLiteral("西湖.jpg"), 4);
            Add(state, kSharer, trip, QStringLiteral("灵隐寺.jpg"), 5);
            const qint64 plan = Add(state, kSharer, 0, QStringLiteral("行程安排.docx"), 20480);
            const qint64 budget = Add(state, kSharer, 0, QStringLiteral("预算.xlsx"), 9300);
            FakeShare share;
            // The share mixes a folder with two files; the two pictures come along only as the
            // folder's children.
            share.fileIds = {trip, plan, budget};
            share.receiveCode = QStringLiteral("k9m2");
            share.expireTime = 1893456000;
            FakeUserRecord &sharer = state.Record(kSharer);
            sharer.shares.insert(QStringLiteral("normal00001"), share);
            // The same struct is changed and inserted again, so the three shares have the same
            // files and code k9m2 and differ only in state and, for the last one, in the expiry
            // time. Fields set here carry over to the inserts that follow.
            share.state = 0;
            sharer.shares.insert(QStringLiteral("review00001"), share);
            share.state = 7;
            share.expireTime = 1700000000;
            sharer.shares.insert(QStringLiteral("expire00001"), share);
            const qint64 inbox = Add(state, FakeApi::kUserId, 0, QStringLiteral("收到的资料"), -1);
            const qint64 slides
                = Add(state, FakeApi::kUserId, inbox, QStringLiteral("分享会.pptx"), 81920);
            const qint64 photo = Add(state, FakeApi::kUserId, inbox, QStringLiteral("合影.jpg"), 6);
            const qint64 notes
                = Add(state, FakeApi::kUserId, inbox, QStringLiteral("学习笔记"), -1);
            FakeUserRecord &own = state.Record(FakeApi::kUserId);
            // Each row points to its item by the id Add returned, so the inbox entries have to
            // exist before this list is written. The times lie 300000 seconds apart, which gives
            // the rows a clear order.
            own.receiveHistory = {{901, 1, QStringLiteral("normal00001"), slides, 1718000000, 1},
                                  {902, 1, QStringLiteral("normal00001"), photo, 1718300000, 1},
                                  {903, 7, QStringLiteral("review00001"), notes, 1718600000, 3}};
            FakeShare mine;
            // The account's own share holds the folder 学习笔记 from its inbox. It is a blocked one:
            // state 3, a reason text and the flag that allows an appeal.
            mine.fileIds = {notes};
            mine.state = 3;
            mine.haveVioFile = true;
            mine.canGlobalAppeal = true;
            mine.forbidReason = QStringLiteral("分享的文件中含有违规内容，已被禁止访问");
            own.shares.insert(QStringLiteral("mine0000001"), mine);
        }
        // Outside the guard, so each call signs in anew and Edit passes a session back even when
        // the data already exists.
        return state.SignIn(FakeApi::kUserId);
    });
    // Hands the cookie of the session just made to the client, with the same user id as the
    // sign-in, so that its requests count as coming from that account.
    DataCenter::GetInstance()->SetLoginInfo(
        {{QStringLiteral("cookie"), QString::fromLatin1(session.CookieText())}},
        QString::number(FakeApi::kUserId),
        0);
}

QWidget *ReceivePage()
{
    Prepare();
    auto *page = new ReceiveUI(nullptr);
    // The selector limits the white background to the page itself; without it the children would
    // turn white as well.
    page->setStyleSheet(QStringLiteral("ReceiveUI{background:#ffffff;}"));
    // A QWidget subclass doesn't paint a background from a style sheet on its own; this attribute
    // makes it do so.
    page->setAttribute(Qt::WA_StyledBackground);
    page->resize(1000, 520);
    page->UpdateLayout();
    page->GetLinkEdit()->setText(
        ServiceHosts::Url(ServiceHosts::kWeb, QStringLiteral("/s/normal00001?password=k9m2")));
    page->UpdateView();
    // The listing is loaded right here on the calling thread, so it is complete before the page is
    // returned and the picture doesn't depend on timing.
    FileListRequest request;
    DataCenter::GetInstance()->GetFileListRequest(&request);
    CDirNode listing;
    // The listing carries the cid of the request, the same key that is removed and set again
    // below.
    listing.SetId(request.cid);
    CFileSystemThread::LoadReceivePage(request, &listing);
    // Drops a listing kept under this cid from before, so that the new one takes its place.
    DataCenter::GetInstance()->RemoveDirNode(request.cid);
    DataCenter::GetInstance()->SetDirNode(listing);
    // Makes the view take over the stored listing now; the entries read next come from the view's
    // own node.
    page->GetView()->CheckData();
    const QList<CNode *> &entries = page->GetView()->GetNode().GetChildren();
    // first() must not be called on an empty list, so a page without records is shown with nothing
    // selected.
    if (!entries.isEmpty()) {
        page->GetView()->SetItemSelected(entries.first()->GetId(), true);
        page->OnSelectChange(false, 1);
    }
    return page;
}

QWidget *CodeDialog()
{
    Prepare();
    auto *dialog = new ReceiveCodeDialog(nullptr, QStringLiteral("normal00001"), QString());
    dialog->Verify();
    // The code k9m2 without its last character, so it doesn't match the share and the dialog shows
    // its error line. The slot is called directly in place of a click.
    dialog->GetCodeEdit()->setText(QStringLiteral("k9m"));
    dialog->on_btnVerifyCode_clicked();
    return dialog;
}

// The code must be one of the keys Prepare inserted. The same receive code is passed for all four
// shares, though Prepare sets none on mine0000001.
QWidget *ShareDialog(const char *code)
{
    Prepare();
    auto *dialog = new ShareFileDialog(nullptr);
    dialog->SetShareCode(QString::fromLatin1(code), QStringLiteral("k9m2"));
    return dialog;
}
} // namespace

VYN_GALLERY("receive_page", [] { return ReceivePage(); });
VYN_GALLERY("receive_code_dialog_error", [] { return CodeDialog(); });
VYN_GALLERY("share_dialog_normal", [] { return ShareDialog("normal00001"); });
VYN_GALLERY("share_dialog_review", [] { return ShareDialog("review00001"); });
VYN_GALLERY("share_dialog_expired", [] { return ShareDialog("expire00001"); });
VYN_GALLERY("share_dialog_own", [] { return ShareDialog("mine0000001"); });
