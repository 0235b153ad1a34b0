#include "FakeWebPages.h"

#include "FakeDocumentRoutes.h"
#include "FakeService.h"
#include "common/ServiceHosts.h"

#include <QSet>
#include <QUrlQuery>

namespace {
struct WebPage
{
    const char *label;
    QByteArray path;
    // The query fields and values that pick this page among those of its
    // path (each must be in the request's query); none for the path's own
    // page, which answers every other query.
    const char *query;
    QString title;
    // Serves a page of another family in place of the plain one.
    void (*serve)(FakeReply &reply) = nullptr;
};

// Of one path, the pages with a query come before the path's own.
const QList<WebPage> &Pages()
{
    using namespace ServiceHosts;
    static const QList<WebPage> pages = {
        {kMessage, "/", "", QStringLiteral("消息")},
        {kFeedback, "/feedback/main", "frame=client", QStringLiteral("意见反馈")},
        {kFeedback, "/feedback/main", "", QStringLiteral("在线帮助")},
        {kWeb, "/", "nav=safe&open=change_passwds", QStringLiteral("修改密码")},
        // The no-key notice's 立即设置.
        {kWeb, "/", "nav=safe&open=superpwd", QStringLiteral("设置安全密钥")},
        {kWeb, "/", "mode=my_set", QStringLiteral("账号设置")},
        // The left bar's 记录 and the toolbox's 记事本 open this one page.
        {kWeb, "/", "mode=note", QStringLiteral("记事本 · 记录")},
        {kWeb, "/", "ct=music", QStringLiteral("音乐")},
        // The toolbox's entries.
        {kWeb, "/", "mode=wangpan", QStringLiteral("网盘")},
        {kWeb, "/", "mode=doc", QStringLiteral("文档")},
        {kWeb, "/", "mode=contact", QStringLiteral("联系人")},
        {kWeb, "/", "mode=favorite", QStringLiteral("收藏夹")},
        {kWeb, "/", "mode=receive", QStringLiteral("文件收集")},
        {kWeb, "/", "mode=share", QStringLiteral("分享记录")},
        {kWeb, "/tools/", "", QStringLiteral("全部工具")},
        {kWeb, "/download/", "", QStringLiteral("电脑版下载")},
        {kWeb, "/download/mobile", "", QStringLiteral("手机版下载")},
        {kWeb, "/help/", "", QStringLiteral("帮助中心")},
        {kAlbum, "/", "mode=shared", QStringLiteral("共享相册")},
        {kVideo, "/", "", QStringLiteral("视频")},
        {kLife, "/calendar", "", QStringLiteral("日历")},
        {kOfflineTask, "/", "", QStringLiteral("离线下载")},
        // The offline quota's help button, and the 申诉 of each kind of
        // blocked item: uploads, downloads, offline tasks, one's own shares,
        // extractions and the previewing windows' notices.
        {kWeb, "/", "ct=help&ac=offline_quota", QStringLiteral("离线下载配额说明")},
        {kWeb, "/", "ct=public_share&ac=appeal&showType=uploadBatch", QStringLiteral("上传申诉")},
        {kWeb, "/", "ct=public_share&ac=appeal&source=3", QStringLiteral("下载申诉")},
        {kWeb,
         "/",
         "ct=public_share&ac=appeal&showType=offlineDownload",
         QStringLiteral("离线任务申诉")},
        {kWeb, "/", "ct=public_share&ac=appeal&source=4", QStringLiteral("分享申诉")},
        {kWeb, "/", "ct=public_share&ac=appeal&showType=yunUnzip", QStringLiteral("在线解压申诉")},
        {kWeb, "/", "ct=public_share&ac=appeal&showType=preview", QStringLiteral("预览申诉")},
        // Every other query of the root: the share's report page.
        {kWeb, "/", "", {}, &FakeDocumentRoutes::ServeReportPage},
        {kWeb, "/home/", "", QStringLiteral("社交")},
        {kWeb, "/Vyn/notice.html", "", QStringLiteral("净网2023 严打不良信息")},
        {kWeb, "/Vyn", "", QStringLiteral("Vyn官网")},
        {kWeb, "/agreement.html", "", QStringLiteral("Vyn用户服务协议")},
        {kWeb, "/privacy.html", "", QStringLiteral("Vyn隐私政策")},
        {kWeb, "/5/", "", QStringLiteral("关于我们")},
        // The toolbox's 相册 and the left bar's 设备.
        {kAlbum, "/", "", QStringLiteral("相册 · 设备")},
        {kVault, "/", "", QStringLiteral("密档")},
        {kLife, "/lifetime", "", QStringLiteral("最近浏览")},
        {kVip, "/", "ac=buy", QStringLiteral("升级会员")},
        {kVip, "/", "ac=privilege", QStringLiteral("会员特权")},
        // The VIP box's buttons and the video tip's link.
        {kVip,
         "/",
         "ct=order&ac=buyspace&bus_type=privilege_card&card_type=104",
         QStringLiteral("购买体验VIP")},
        {kVip, "/", "ct=info&ac=information", QStringLiteral("在线预览视频特权")},
        // The toolbox's 会员中心 and the left panel's 扩容.
        {kVip, "/", "", QStringLiteral("会员中心 · 扩容")},
        // The VIP box's 购买空间卡 and a transfer row's 扩容.
        {kVip, "/order/mycoupon/", "t=space", QStringLiteral("购买空间卡 · 扩容")},
    };
    return pages;
}

bool Picks(const WebPage &page, const FakeRequest &request)
{
    const QUrlQuery query(QString::fromLatin1(page.query));
    for (const auto &item : query.queryItems()) {
        if (request.params.value(item.first) != item.second)
            return false;
    }
    return true;
}

void Serve(const QString &label,
           const QByteArray &path,
           const FakeRequest &request,
           FakeReply &reply)
{
    for (const WebPage &page : Pages()) {
        if (QLatin1String(page.label) != label || page.path != path || !Picks(page, request))
            continue;
        if (page.serve) {
            page.serve(reply);
        } else {
            reply.contentType = "text/html; charset=utf-8";
            reply.body = FakeWebPages::Page(page.title);
        }
        // Pages go out as they are, also to a request in encoded mode.
        reply.plain = true;
        return;
    }
}
} // namespace

void FakeWebPages::AddRoutes(FakeService &service)
{
    QSet<QPair<QString, QByteArray>> added;
    for (const WebPage &page : Pages()) {
        const QString label = QString::fromLatin1(page.label);
        const QByteArray path = page.path;
        if (added.contains({label, path}))
            continue;
        added.insert({label, path});
        service.AddRoute(
            QStringLiteral("GET"),
            label,
            path,
            [label, path](const FakeRequest &request, FakeReply &reply) {
                Serve(label, path, request, reply);
            },
            FakeService::Access::Open);
    }
}

QByteArray FakeWebPages::Page(const QString &title)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "</head><body style=\"font-family:sans-serif;margin:48px\"><h1>%1</h1>"
                          "<p>Vyn演示服务中的页面。</p></body></html>")
        .arg(title)
        .toUtf8();
}
