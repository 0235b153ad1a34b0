// The recycle-bin page with a VIP and a non-VIP account, empty, and its
// space-full box.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/browser/CFileSystemThread.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/UserInfo.h"
#include "client/share/CRecycleView.h"
#include "client/share/RecycleUI.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/support/FakeApi.h"

#include <QDateTime>

namespace {
// The one name without a dot, at index 1, becomes a folder in PrepareAccount and the others become
// files. The order also sets the deletion times, each about three days after the one before.
const char *const kDeleted[] = {"年度报告.docx",
                                "旅行照片",
                                "会议记录-第三季度-产品规划与市场分析.pdf",
                                "预算.xlsx",
                                "演示.ppt",
                                "安装包.rar",
                                "说明.txt"};

// Signs in the sample account with its bin filled or empty.
void PrepareAccount(bool filled, bool vip)
{
    FakeService &service = GalleryService::Api().Service();
    const FakeSession session = service.Edit([filled](FakeState &state) {
        FakeUserRecord &record = state.Record(FakeApi::kUserId);
        // The binned entries leave the state as well as the list. Clearing the list alone would
        // keep them behind for the next gallery entry that uses the same service.
        for (const FakeRecycled &item : record.recycleBin)
            state.RemoveEntry(item.entryId);
        record.recycleBin.clear();
        if (filled) {
            const qint64 folder
                = FakeRouteHelpers::AddFolder(state, FakeApi::kUserId, 0, QStringLiteral("工作"));
            qint64 when = 1718000000;
            for (const char *name : kDeleted) {
                FakeEntry entry;
                entry.userId = FakeApi::kUserId;
                entry.parentId = folder;
                entry.name = QString::fromUtf8(name);
                entry.folder = !entry.name.contains(QLatin1Char('.'));
                // The size follows the deletion time, so the files differ: 1718000000 % 90000
                // gives 80000 bytes, and the next time, 262871 seconds later, gives 72871. The
                // remainder stays under 90000, so the cast to int loses nothing.
                entry.content = QByteArray(int(when % 90000), 'x');
                FakeRouteHelpers::MoveToBin(state, state.AddEntry(entry), when);
                when += 86400 * 3 + 3671;
            }
        }
        return state.SignIn(FakeApi::kUserId);
    });
    DataCenter *center = DataCenter::GetInstance();
    center->SetLoginInfo({{QStringLiteral("cookie"), QString::fromLatin1(session.CookieText())}},
                         QString::number(FakeApi::kUserId),
                         0);
    UserInfo user;
    user.userId = QString::number(FakeApi::kUserId);
    user.vipMark = vip ? 1 : 0;
    // Counted from the present, so the membership is 200 days from its end whenever the gallery
    // runs.
    user.vipExpire = vip ? QDateTime::currentSecsSinceEpoch() + 86400 * 200 : 0;
    center->SetUserInfo(user, false, true);
    FileListRequest request;
    request.cid = QString::fromLatin1(RecycleFolderId);
    CDirNode page;
    page.SetId(request.cid);
    CFileSystemThread::LoadRecyclePage(request, &page);
    // A node kept under this id by an earlier entry is dropped first, so the page just loaded
    // takes its place.
    center->RemoveDirNode(request.cid);
    center->SetDirNode(page);
}

QWidget *Page(bool filled, bool vip)
{
    PrepareAccount(filled, vip);
    auto *page = new RecycleUI(nullptr);
    page->setStyleSheet(QStringLiteral("RecycleUI{background:#ffffff;}"));
    // Without this attribute a QWidget subclass does not paint its style sheet background.
    page->setAttribute(Qt::WA_StyledBackground);
    page->resize(1000, 560);
    page->LoadPage();
    page->UpdateLayout();
    page->LoadList();
    page->GetView()->CheckData();
    if (filled) {
        const QList<CNode *> &entries = page->GetView()->GetNode().GetChildren();
        // at(1) needs at least two children, which the seven deleted names provide. OnSelectChange
        // is then called by hand with the matching count of one.
        page->GetView()->SetItemSelected(entries.at(1)->GetId(), true);
        page->OnSelectChange(false, 1);
    }
    return page;
}

} // namespace

VYN_GALLERY("recycle_page_vip", [] { return Page(true, true); });
VYN_GALLERY("recycle_page_not_vip", [] { return Page(true, false); });
VYN_GALLERY("recycle_page_empty", [] { return Page(false, false); });
VYN_GALLERY("recycle_space_full", [] { return RecycleUI::BuildSpaceFullBox(nullptr); });
