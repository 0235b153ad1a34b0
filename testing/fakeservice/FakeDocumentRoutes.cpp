/*
 * Serves document previews: an API route tells the client where a file's preview is, and web-host
 * routes serve that page, a PDF's bytes or a download. PreviewAnswer picks the address by file
 * name, and the page behind it links to the download route and calls script objects that its host
 * must provide. Entries are looked up by the request's user and pick code inside the service's
 * state, where an entry's fields can fix, fail or delay the answer. The report page on the web
 * host's root uses no state.
 */
#include "FakeDocumentRoutes.h"

#include "FakeRouteHelpers.h"
#include "FakeService.h"
#include "common/ServiceHosts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using FakeRouteHelpers::FindByPickCode;
using FakeRouteHelpers::PickCodeOf;

namespace {
const QString kWeb = QString::fromLatin1(ServiceHosts::kWeb);

QString WebUrl(const QString &path)
{
    return ServiceHosts::Url(ServiceHosts::kWeb, path);
}

// Goes by the name alone: "Report.PDF" counts as a PDF whatever its bytes are.
bool IsPdf(const FakeEntry &entry)
{
    return entry.name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

// A value as a script literal that cannot end the script element it stands in.
QString ScriptLiteral(const QJsonValue &value)
{
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    QString text = QString::fromUtf8(json.mid(1, json.size() - 2));
    return text.replace(QLatin1Char('<'), QLatin1String("\\u003c"));
}

// The entry's fields are read in a fixed order: preview_reply, preview_error, preview_polls, then
// the address. A file with both an error and polls left therefore fails at once and uses up no
// poll.
QJsonObject PreviewAnswer(FakeState &state, const FakeRequest &request)
{
    const QString pickCode = request.params.value(QStringLiteral("pickcode"));
    FakeEntry *entry = FindByPickCode(state, request.userId, pickCode);
    if (!entry || entry->folder) {
        return {{QStringLiteral("state"), false},
                {QStringLiteral("code"), 70004},
                {QStringLiteral("message"), QStringLiteral("文件不存在或已删除")}};
    }
    const QVariant fixed = entry->fields.value(QStringLiteral("preview_reply"));
    if (fixed.isValid())
        return fixed.toJsonObject();
    const QString error = entry->fields.value(QStringLiteral("preview_error")).toString();
    if (!error.isEmpty()) {
        return {{QStringLiteral("state"), false},
                {QStringLiteral("code"), 70005},
                {QStringLiteral("message"), error}};
    }
    const int polls = entry->fields.value(QStringLiteral("preview_polls")).toInt();
    if (polls > 0) {
        // The count goes down in the stored entry, so it lasts between requests: with
        // preview_polls at 2, two requests get code 70001 and the third gets the address.
        entry->fields.insert(QStringLiteral("preview_polls"), polls - 1);
        return {{QStringLiteral("state"), false},
                {QStringLiteral("code"), 70001},
                {QStringLiteral("message"), FakeDocumentRoutes::GeneratingMessage()}};
    }
    // The PDF address carries the pick code as its file name, and ServeFile cuts it out of the
    // path again.
    const QString address = IsPdf(*entry)
                                ? WebUrl(QStringLiteral("/document/pdf/%1.pdf").arg(pickCode))
                                : WebUrl(QString::fromLatin1(FakeDocumentRoutes::PreviewPath())
                                         + QStringLiteral("?pickcode=") + pickCode);
    return {{QStringLiteral("state"), true},
            {QStringLiteral("code"), 0},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("prew_url"), address}}}};
}

void HtmlReply(FakeReply &reply, const QString &html, int status = 200)
{
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = html.toUtf8();
}

// Shared by the preview page and the report page, so a change shows in both.
const char kPageStyle[]
    = "body{margin:0;font-family:'Microsoft YaHei','WenQuanYi Micro Hei',sans-serif;"
      "background:#f3f5f8;color:#333}"
      ".bar{display:flex;align-items:center;gap:12px;padding:10px 24px;background:#fff;"
      "border-bottom:1px solid #e6e8eb}"
      ".bar .name{flex:1;font-size:15px;font-weight:bold}"
      ".bar button,.bar a{font-size:13px;padding:5px 14px;border-radius:4px;border:1px solid "
      "#2777fb;background:#fff;color:#2777fb;text-decoration:none;cursor:pointer}"
      ".bar .main{background:#2777fb;color:#fff}"
      ".sheet{max-width:760px;margin:24px auto;background:#fff;padding:40px 56px;"
      "box-shadow:0 1px 4px rgba(0,0,0,.12);min-height:480px}"
      "pre{white-space:pre-wrap;font-family:inherit;font-size:14px;line-height:1.8}";

// The first video beside the entry, for the page's play link.
const FakeEntry *VideoBeside(FakeState &state, const FakeEntry &entry)
{
    for (const FakeEntry &child : state.Children(entry.userId, entry.parentId)) {
        // The pointer comes from the state's own entry and not from the loop variable, so it does
        // not depend on how long the list of children lives. Null means the page gets no play
        // link.
        if (child.name.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive))
            return state.Entry(child.id);
    }
    return nullptr;
}

// Names and content pass through toHtmlEscaped where they stand as HTML and through ScriptLiteral
// inside the script. The two cannot be swapped, because a script element does not decode HTML
// entities.
QString PreviewPage(FakeState &state, const FakeEntry &entry)
{
    const QString pickCode = PickCodeOf(entry);
    const QJsonObject item{{QStringLiteral("n"), entry.name},
                           {QStringLiteral("pc"), pickCode},
                           {QStringLiteral("is_dir"), 0}};
    const QJsonObject upload{{QStringLiteral("cid"), QString::number(entry.parentId)},
                             {QStringLiteral("from"), QStringLiteral("preview")}};
    QString links;
    if (const FakeEntry *video = VideoBeside(state, entry)) {
        const QString play = QStringLiteral("http://%1/?ct=play&pickcode=%2&from=doc")
                                 .arg(ServiceHosts::PlayDomain(), PickCodeOf(*video));
        links += QStringLiteral("<a id=\"play\" href=\"%1\" target=\"_blank\">播放 %2</a>")
                     .arg(play, video->name.toHtmlEscaped());
    }
    links += QStringLiteral("<a id=\"save\" href=\"/document/download?pickcode=%1\" "
                            "target=\"_blank\">另存为</a>")
                 .arg(pickCode);
    // One arg() call with all six values replaces the markers in a single pass. With chained
    // calls, a "%2" in a file's name or content would be taken for a marker and filled with a
    // later value.
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1 - 文档预览</title>"
               "<style>%2</style></head><body>"
               "<div class=\"bar\"><span class=\"name\">%1</span>"
               "<button id=\"upload\" onclick=\"upload()\">上传到此文件夹</button>%3"
               "<button id=\"download\" class=\"main\" onclick=\"download()\">下载</button></div>"
               "<div class=\"sheet\"><pre id=\"content\">%4</pre></div>"
               "<script>"
               "function download(){return browserInterface.CreateDownloadTask("
               "encodeURIComponent(JSON.stringify({list:[%5]})));}"
               "function upload(){return uploadInterface.uploadBySelecting("
               "encodeURIComponent(JSON.stringify(%6)),'preview');}"
               "</script></body></html>")
        .arg(entry.name.toHtmlEscaped(),
             QLatin1String(kPageStyle),
             links,
             QString::fromUtf8(entry.content).toHtmlEscaped(),
             ScriptLiteral(item),
             ScriptLiteral(upload));
}

void ServePreviewPage(FakeService &service, const FakeRequest &request, FakeReply &reply)
{
    const QString pickCode = request.params.value(QStringLiteral("pickcode"));
    // The page is built inside the callback because the entry points into the state; only the
    // finished text leaves it. An empty string can stand for "not found", as a built page always
    // has its frame.
    const QString html = service.Edit([&](FakeState &state) {
        const FakeEntry *entry = FindByPickCode(state, request.userId, pickCode);
        return entry && !entry->folder ? PreviewPage(state, *entry) : QString();
    });
    if (html.isEmpty())
        HtmlReply(reply, QStringLiteral("<html><body>文件不存在</body></html>"), 404);
    else
        HtmlReply(reply, html);
}

// "/document/pdf/<pick code>.pdf" and "/document/download?pickcode=": the file's bytes.
void ServeFile(FakeService &service, const FakeRequest &request, FakeReply &reply, bool attach)
{
    // A download names the file in the query, a PDF in the path: "/document/pdf/abc.pdf" gives
    // "abc.pdf" after the last slash, and dropping four characters leaves "abc".
    QString pickCode = request.params.value(QStringLiteral("pickcode"));
    if (!attach)
        pickCode
            = QString::fromUtf8(request.path.mid(request.path.lastIndexOf('/') + 1)).chopped(4);
    // Kept apart from the content, because an empty file is a valid one and must not end in the
    // 404.
    bool found = false;
    QString name;
    const QByteArray content = service.Edit([&](FakeState &state) {
        const FakeEntry *entry = FindByPickCode(state, request.userId, pickCode);
        found = entry && !entry->folder;
        name = found ? entry->name : QString();
        return found ? entry->content : QByteArray();
    });
    if (!found) {
        HtmlReply(reply, QStringLiteral("<html><body>文件不存在</body></html>"), 404);
        return;
    }
    reply.contentType = attach ? "application/octet-stream" : "application/pdf";
    reply.body = content;
    if (attach) {
        // This form of filename carries percent-encoded UTF-8, so a Chinese name still fits an
        // ASCII header; "a b.txt" is sent as "a%20b.txt".
        reply.AddHeader("Content-Disposition",
                        "attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(name));
    }
}

// The page only defines getListData; whoever embeds it calls it with JSON text, either a bare
// array or an object with a list. An item shows its n, else its file_name, else its own JSON, and
// text that does not parse becomes the single line. For {"list":[{"n":"a"},{"file_name":"b"}]} the
// lines are a and b, and the title ends in (2). Using textContent keeps names from being read as
// markup.
const char kReportScript[]
    = "function getListData(data){var list=document.getElementById('list');list.innerHTML='';"
      "var names=[];try{var value=JSON.parse(data);var items=value.list||value;"
      "for(var i=0;i<items.length;++i)names.push(items[i].n||items[i].file_name||"
      "JSON.stringify(items[i]));}catch(e){names=[data];}"
      "names.forEach(function(n){var li=document.createElement('li');li.textContent=n;"
      "list.appendChild(li);});document.title='举报 ('+names.length+')';}";

} // namespace

QString FakeDocumentRoutes::GeneratingMessage()
{
    return QStringLiteral("正在生成预览，请稍候...");
}

void FakeDocumentRoutes::ServeReportPage(FakeReply &reply)
{
    HtmlReply(reply,
              QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>举报"
                             "</title><style>%1</style></head><body>"
                             "<div class=\"bar\"><span class=\"name\">举报分享内容</span></div>"
                             "<div class=\"sheet\"><p>举报的文件：</p><ul id=\"list\"></ul></div>"
                             "<script>%2</script></body></html>")
                  .arg(QLatin1String(kPageStyle), QLatin1String(kReportScript)));
}

// The handler that Register puts on "/" ignores the query, so these parameters do not change what
// it serves.
QString FakeDocumentRoutes::ReportPageUrl()
{
    return WebUrl(QStringLiteral("/?ct=public_report&ac=report_H5&channel=shareFile"));
}

QByteArray FakeDocumentRoutes::PreviewPath()
{
    return "/document/preview";
}

void FakeDocumentRoutes::Register(FakeService &service)
{
    const QString get = QStringLiteral("GET");
    // PreviewAnswer only returns JSON and never sees the reply; StateRoute makes a handler of it.
    service.AddRoute(get,
                     FakeRouteHelpers::ApiLabel(),
                     "/pc/ufile/document",
                     FakeRouteHelpers::StateRoute(service, PreviewAnswer));
    service.AddRoute(get, kWeb, PreviewPath(), [&service](const FakeRequest &q, FakeReply &r) {
        ServePreviewPage(service, q, r);
    });
    // The star covers the pick code and its ".pdf" ending; the false makes ServeFile read the code
    // from the path.
    service.AddRoute(get, kWeb, "/document/pdf/*", [&service](const FakeRequest &q, FakeReply &r) {
        ServeFile(service, q, r, false);
    });
    service.AddRoute(
        get, kWeb, "/document/download", [&service](const FakeRequest &q, FakeReply &r) {
            ServeFile(service, q, r, true);
        });
    // The one route here registered as open: its page shows nothing of an account, while the
    // others look entries up by the request's user id.
    service.AddRoute(
        get,
        kWeb,
        "/",
        [](const FakeRequest &, FakeReply &r) { ServeReportPage(r); },
        FakeService::Access::Open);
}
