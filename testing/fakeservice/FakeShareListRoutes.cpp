/*
 * Answers one GET route with a page of the shares an account has made. Shares checks the user id,
 * orders the share codes and cuts out the page, then ShareItem turns each code on it into a JSON
 * item, for which Category picks the kind. Sizes are added up anew from the account's entries at
 * each request, not kept with the share.
 */
#include "FakeShareListRoutes.h"

#include "FakeDriveItems.h"
#include "FakeRouteHelpers.h"
#include "common/ServiceHosts.h"

#include <algorithm>

namespace {
// A share of one folder is listed as a folder, of one file as that file, of
// several items as kind 2.
int Category(const FakeEntry *single, int itemCount)
{
    if (itemCount > 1)
        return 2;
    // An empty share, or one whose only item is no longer found, has a null single and so counts
    // as a file.
    return single && single->folder ? 0 : 1;
}

QJsonObject ShareItem(FakeState &state, qint64 userId, const QString &code, const FakeShare &share)
{
    qint64 size = 0;
    const FakeEntry *single = nullptr;
    for (qint64 id : share.fileIds) {
        // An id that no longer leads to an entry of this account adds nothing to the size, and the
        // item is still listed.
        if (const FakeEntry *entry = FakeRouteHelpers::OwnEntry(state, userId, id)) {
            size += FakeRouteHelpers::TreeSize(state, *entry);
            single = entry;
        }
    }
    // The number of ids decides, not the number found: with three ids of which two are gone, the
    // loop leaves single on the survivor, and the share would pass for a share of that one file.
    if (share.fileIds.size() != 1)
        single = nullptr;
    const QString url
        = QStringLiteral("http://%1/s/%2").arg(ServiceHosts::Host(ServiceHosts::kWeb), code);
    QJsonObject item{
        {QStringLiteral("share_code"), code},
        {QStringLiteral("share_title"), FakeRouteHelpers::ShareTitle(state, userId, share)},
        {QStringLiteral("file_category"), Category(single, share.fileIds.size())},
        {QStringLiteral("create_time"), QString::number(share.createTime)},
        {QStringLiteral("receive_code"), share.receiveCode},
        {QStringLiteral("file_size"), QString::number(size)},
        {QStringLiteral("share_ex_time"), double(share.expireTime)},
        {QStringLiteral("auto_renewal"), share.autoRenewal ? "1" : "0"},
        {QStringLiteral("share_duration"), share.duration},
        {QStringLiteral("share_state"),
         QString::number(FakeRouteHelpers::ShareStateNow(state, share))},
        {QStringLiteral("receive_count"), QString::number(share.receiveCount)},
        {QStringLiteral("share_url"), url},
        {QStringLiteral("have_vio_file"), share.haveVioFile ? 1 : 0},
        {QStringLiteral("can_global_appeal"), share.canGlobalAppeal ? 1 : 0},
        {QStringLiteral("snap_id"), QStringLiteral("snap_") + code},
        {QStringLiteral("play_long"), single ? FakeDriveItems::PlayLength(*single) : 0},
        {QStringLiteral("def2"), single ? FakeDriveItems::Definition(*single) : 0}};
    return single ? FakeDriveItems::Overlay(item, *single) : item;
}

QJsonObject Shares(FakeState &state, const FakeRequest &request)
{
    // A missing or unreadable user_id reads as 0 and so fails to match a signed-in user.
    if (request.params.value(QStringLiteral("user_id")).toLongLong() != request.userId) {
        return {{QStringLiteral("state"), false},
                {QStringLiteral("errno"), QStringLiteral("990002")},
                {QStringLiteral("error"), QStringLiteral("用户不匹配")}};
    }
    const FakeUserRecord &record = state.Record(request.userId);
    QStringList codes = record.shares.keys();
    // The keys come out of the map in alphabetical order and the sort is stable, so shares made in
    // the same second keep that order from one page request to the next.
    std::stable_sort(codes.begin(), codes.end(), [&](const QString &a, const QString &b) {
        return record.shares.value(a).createTime > record.shares.value(b).createTime;
    });
    const int offset = request.params.value(QStringLiteral("offset")).toInt();
    const int limit = request.params.value(QStringLiteral("limit")).toInt();
    QJsonArray list;
    for (const QString &code : FakeDriveItems::Page(codes, offset, limit))
        list.append(ShareItem(state, request.userId, code, record.shares.value(code)));
    // The count is that of all the account's shares, not of the page, so a client can tell whether
    // more follow.
    return {{QStringLiteral("state"), true},
            {QStringLiteral("errno"), 0},
            {QStringLiteral("error"), QString()},
            {QStringLiteral("count"), codes.size()},
            {QStringLiteral("define_receive_code"), record.profile.mark != 0 ? 1 : 0},
            {QStringLiteral("list"), list}};
}
} // namespace

void AddShareListRoutes(FakeService &service)
{
    service.AddRoute("GET",
                     FakeRouteHelpers::ApiLabel(),
                     "/pc/share/slist",
                     FakeRouteHelpers::StateRoute(service, Shares));
}
