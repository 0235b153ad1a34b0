/*
 * Builds one JavaScript text and registers it with a web engine profile. Source joins the parts
 * that define the page objects with Qt's channel library, whose QWebChannel class the bridge calls
 * need. Only uploadBySelecting and CreateDownloadTask contain such a call; the other functions
 * stay within the page.
 */
#include "PageScript.h"

#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace docviewer {
namespace {
const QString kScriptName = QStringLiteral("VynPageInterfaces");

// Calls one method of the viewer's bridge object once the channel is up.
QString CallBridge(const char *method, const char *argument)
{
    // The argument is the name of a parameter of the surrounding JavaScript function, so it goes
    // in unquoted: "UploadTask" with "param_json" ends in JsInterface.UploadTask(param_json). The
    // call runs in the channel's callback, after the page's function has already returned.
    return QStringLiteral("new QWebChannel(qt.webChannelTransport, function (channel) {"
                          " channel.objects.JsInterface.%1(%2); });")
        .arg(QLatin1String(method), QLatin1String(argument));
}

QString Alert(const char *object, const char *function, const char *parameters, int number)
{
    // For closeUploadWebView with no parameters and 14 this yields
    // "uploadInterface.closeUploadWebView = function () { alert(14); };". Each caller passes a
    // different number, so the alert tells which function the page called.
    return QStringLiteral("%1.%2 = function (%3) { alert(%4); };\n")
        .arg(QLatin1String(object), QLatin1String(function), QLatin1String(parameters))
        .arg(number);
}

QString Nothing(const char *object, const char *function, const char *parameters)
{
    return QStringLiteral("%1.%2 = function (%3) {};\n")
        .arg(QLatin1String(object), QLatin1String(function), QLatin1String(parameters));
}

QString Declare(const char *object)
{
    // Repeating var on an existing global keeps its value, so an object that is already there is
    // extended, not replaced. This must come before the lines that assign functions to it.
    return QStringLiteral("var %1;if (!%1)  %1 = {};\n").arg(QLatin1String(object));
}

QString UploadPart()
{
    QString part = Declare("uploadInterface");
    part += QStringLiteral("uploadInterface.getVersion = function () { return \"25.6.0.1\"; };\n");
    part += Nothing("uploadInterface", "loadTask", "");
    part += Alert("uploadInterface", "openUploadFolderItem", "file_path, callback", 7);
    // The page gets true at once, whatever the viewer later does with the task.
    part += QStringLiteral("uploadInterface.uploadBySelecting = function (param_json, from_where) "
                           "{ %1 return true; };\n")
                .arg(CallBridge("UploadTask", "param_json"));
    part += Alert("uploadInterface", "uploadByPaths", "param_json", 10);
    part += Alert("uploadInterface", "getUploadIcon", "path, task_id", 11);
    part += Alert("uploadInterface", "setISPType", "isp_type", 12);
    part += Alert("uploadInterface", "getErrorExtraInfo", "type, task_id", 13);
    part += Alert("uploadInterface", "closeUploadWebView", "", 14);
    part += Alert("uploadInterface", "CloseIndependentUploadWebView", "", 15);
    return part;
}

QString DownloadPart()
{
    return Declare("downloadInterface")
           + Nothing("downloadInterface", "AddRegisterCallBack", "call_back")
           + Nothing("downloadInterface", "RemoveRegisterCallBack", "call_back");
}

QString BrowserPart()
{
    QString part = Declare("browserInterface");
    part += QStringLiteral(
        "browserInterface.GetBrowserVersion = function () { return \"25.6.0.1\"; };\n");
    part += Nothing("browserInterface", "AddRegisterCallBack", "call_back");
    part += Nothing("browserInterface", "RemoveRegisterCallBack", "call_back");
    part += Alert("browserInterface", "Test", "text, callback", 3);
    part += Alert("browserInterface", "setUploadFilter", "filter", 4);
    part += Alert("browserInterface", "getUploadFilter", "callback", 5);
    // callBack is compared as text: passing the name "UPDATEVyn_STATE" runs the page's function of
    // that name if it has one. Any other value is only logged, and the answer is 0 in each case.
    part += QStringLiteral(
        "browserInterface.ChromeGetIncognitoState = function (callBack) {"
        " console.log(\"callback:\" + callBack);"
        " if (callBack == \"UPDATEVyn_STATE\" && typeof UPDATEVyn_STATE === \"function\")"
        " UPDATEVyn_STATE();"
        " return 0; };\n");
    // Before the channel is up a page has no qt object; the cookie reaches the viewer instead.
    part += QStringLiteral("browserInterface.CreateDownloadTask = function (task_list) {"
                           " if (typeof qt === \"undefined\") { document.cookie = \"download=\" + "
                           "task_list; } else { %1 } return true; };\n")
                .arg(CallBridge("DownloadTask", "task_list"));
    return part;
}

QString ChannelLibrary()
{
    // Qt's web channel module supplies this resource. If it cannot be opened, the objects are
    // still defined, but the bridge calls have no QWebChannel to create.
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The line break keeps the text that follows off the library's last line.
    return QString::fromLatin1(file.readAll()) + QLatin1Char('\n');
}
} // namespace

QString PageScript::Source()
{
    // UploadPart may stand before the library because its functions look up QWebChannel only when
    // a page calls them.
    return UploadPart() + DownloadPart() + ChannelLibrary() + BrowserPart();
}

void PageScript::InjectPageScripts(QWebEngineProfile *profile)
{
    // Pop-ups share their opener's profile, so the name check keeps the script from being added
    // and run twice.
    QWebEngineScriptCollection *scripts = profile->scripts();
    if (!scripts->findScript(kScriptName).isNull())
        return;
    QWebEngineScript script;
    script.setName(kScriptName);
    script.setSourceCode(Source());
    // Runs before the page's own scripts, which can then rely on the objects from their first
    // line.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // Page scripts live in the main world; objects defined in another world would be invisible to
    // them.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    scripts->insert(script);
}

} // namespace docviewer
