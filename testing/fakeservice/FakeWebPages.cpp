#include "FakeWebPages.h"

#include "FakeDocumentRoutes.h"
#include "FakeService.h"
#include "common/ServiceHosts.h"

#include <QSet>

namespace {
struct WebPage
{
    const char *label;
    QByteArray path;
    // The query field and its value that pick this page among those of its
    // path; none for the path's own page, which answers every other query.
    QString field;
    QString value;
    QString title;
    // Serves a page of another family in place of the plain one.
    void (*serve)(FakeReply &reply) = nullptr;
};

// Of one path, the pages with a query field come before the path's own.
const QList<WebPage> &Pages()
{
    using namespace ServiceHosts;
    static const QList<WebPage> pages = {
        {kMessage, "/", {}, {}, QStringLiteral("消息")},
        {kFeedback,
         "/feedback/main",
         QStringLiteral("frame"),
         QStringLiteral("client"),
         QStringLiteral("意见反馈")},
        {kFeedback, "/feedback/main", {}, {}, QStringLiteral("在线帮助")},
        {kWeb, "/", QStringLiteral("nav"), QStringLiteral("safe"), QStringLiteral("修改密码")},
        {kWeb, "/", QStringLiteral("mode"), QStringLiteral("my_set"), QStringLiteral("账号设置")},
        // The left bar's 记录 and the toolbox's 记事本 open this one page.
        {kWeb,
         "/",
         QStringLiteral("mode"),
         QStringLiteral("note"),
         QStringLiteral("记事本 · 记录")},
        {kWeb, "/", QStringLiteral("ct"), QStringLiteral("music"), QStringLiteral("音乐")},
        // The toolbox's entries.
        {kWeb, "/", QStringLiteral("mode"), QStringLiteral("wangpan"), QStringLiteral("网盘")},
        {kWeb, "/", QStringLiteral("mode"), QStringLiteral("doc"), QStringLiteral("文档")},
        {kWeb, "/", QStringLiteral("mode"), QStringLiteral("contact"), QStringLiteral("联系人")},
        {kWeb, "/", QStringLiteral("mode"), QStringLiteral("favorite"), QStringLiteral("收藏夹")},
        {kWeb, "/", QStringLiteral("mode"), QStringLiteral("receive"), QStringLiteral("文件收集")},
        {kWeb, "/", QStringLiteral("mode"), QStringLiteral("share"), QStringLiteral("分享记录")},
        {kWeb, "/tools/", {}, {}, QStringLiteral("全部工具")},
        {kWeb, "/download/", {}, {}, QStringLiteral("电脑版下载")},
        {kWeb, "/download/mobile", {}, {}, QStringLiteral("手机版下载")},
        {kWeb, "/help/", {}, {}, QStringLiteral("帮助中心")},
        {kAlbum, "/", QStringLiteral("mode"), QStringLiteral("shared"), QStringLiteral("共享相册")},
        {kVideo, "/", {}, {}, QStringLiteral("视频")},
        {kLife, "/calendar", {}, {}, QStringLiteral("日历")},
        {kOfflineTask, "/", {}, {}, QStringLiteral("离线下载")},
        // Every other query of the root: the share's report page.
        {kWeb, "/", {}, {}, {}, &FakeDocumentRoutes::ServeReportPage},
        {kWeb, "/home/", {}, {}, QStringLiteral("社交")},
        {kWeb, "/Vyn/notice.html", {}, {}, QStringLiteral("净网2023 严打不良信息")},
        {kWeb, "/Vyn", {}, {}, QStringLiteral("Vyn官网")},
        {kWeb, "/agreement.html", {}, {}, QStringLiteral("Vyn用户服务协议")},
        {kWeb, "/privacy.html", {}, {}, QStringLiteral("Vyn隐私政策")},
        {kWeb, "/5/", {}, {}, QStringLiteral("关于我们")},
        // The toolbox's 相册 and the left bar's 设备.
        {kAlbum, "/", {}, {}, QStringLiteral("相册 · 设备")},
        {kVault, "/", {}, {}, QStringLiteral("密档")},
        {kLife, "/lifetime", {}, {}, QStringLiteral("最近浏览")},
        {kVip, "/", QStringLiteral("ac"), QStringLiteral("buy"), QStringLiteral("升级会员")},
        {kVip, "/", QStringLiteral("ac"), QStringLiteral("privilege"), QStringLiteral("会员特权")},
        // The toolbox's 会员中心 and the left panel's 扩容.
        {kVip, "/", {}, {}, QStringLiteral("会员中心 · 扩容")},
    };
    return pages;
}

void Serve(const QString &label,
           const QByteArray &path,
           const FakeRequest &request,
           FakeReply &reply)
{
    for (const WebPage &page : Pages()) {
        if (QLatin1String(page.label) != label || page.path != path)
            continue;
        if (!page.field.isEmpty() && request.params.value(page.field) != page.value)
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
