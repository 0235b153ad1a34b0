// ReceiveUI: reading a share link.
#include "ReceiveUI.h"
#include "client/core/SettingManager.h"
#include "common/ServiceHosts.h"

#include <QRegularExpression>

namespace {
const QString kNotALink = QStringLiteral("这不是一条有效的分享链接！");
constexpr int kShortestCode = 11;
constexpr int kCodeAfterLabel = 4;

// The code runs up to the link's query or fragment, or to the text a share
// message puts after it; a foreign character inside it is reported, never
// cut off, so that a mistyped link cannot open another share.
bool EndsCode(QChar c)
{
    return c.unicode() >= 128 || c == QLatin1Char('?') || c == QLatin1Char('#')
           || c == QLatin1Char('&') || c == QLatin1Char('/');
}

QString WebSharePrefix()
{
    const QString host
        = SettingManager::GetInstance()->GetEnvironment() == 1
              ? QLatin1String(ServiceHosts::kWeb) + QLatin1Char('.') + ServiceHosts::TestDomain()
              : ServiceHosts::Host(ServiceHosts::kWeb);
    return host + QStringLiteral("/s/");
}

// Where the text's link starts: its first line, or else the first later line
// that starts with a share link, as in the text the my-shares page copies (a
// header line above the links); -1 when no line does.
int LinkStart(const QString &text, const QString &prefix)
{
    for (int line = 0; line >= 0 && line < text.size();) {
        int at = line;
        while (at < text.size() && text.at(at) != QLatin1Char('\n') && text.at(at).isSpace())
            ++at;
        const QStringRef start = text.midRef(at);
        for (const QString &scheme :
             {QStringLiteral("https://"), QStringLiteral("http://"), QString()}) {
            if (start.startsWith(scheme + prefix))
                return at;
        }
        line = text.indexOf(QLatin1Char('\n'), line);
        if (line >= 0)
            ++line;
    }
    return -1;
}

QString AccessCode(const QString &rest)
{
    const QString password = QStringLiteral("password=");
    int at = rest.indexOf(password);
    if (at >= 0) {
        at += password.size();
        // The query ends where the link's fragment starts: a copied link of a
        // share without a code ("password=#") has none, and the name copied
        // after the "#" is never taken for the code.
        const int hash = rest.indexOf(QLatin1Char('#'), at);
        const QString query = hash >= 0 ? rest.mid(at, hash - at) : rest.mid(at);
        const int end = query.indexOf(QLatin1Char('&'));
        return end >= 0 ? query.left(end) : query.left(kCodeAfterLabel);
    }
    for (const QString &label : {QStringLiteral("访问码："), QStringLiteral("访问码:")}) {
        at = rest.indexOf(label);
        if (at >= 0)
            return rest.mid(at + label.size(), kCodeAfterLabel);
    }
    return QString();
}
} // namespace

bool ReceiveUI::ParseShareLink(QString text,
                               QString *shareCode,
                               QString *receiveCode,
                               QString *error)
{
    shareCode->clear();
    receiveCode->clear();
    QString rest = text.trimmed();
    if (rest.isEmpty()) {
        *error = QStringLiteral("分享链接为空！");
        return false;
    }
    const QString prefix = WebSharePrefix();
    const int start = LinkStart(rest, prefix);
    if (start > 0)
        rest.remove(0, start);
    if (rest.startsWith(QLatin1String("https://")))
        rest.remove(0, 8);
    else if (rest.startsWith(QLatin1String("http://")))
        rest.remove(0, 7);
    if (!rest.startsWith(prefix)) {
        *error = kNotALink;
        return false;
    }
    rest.remove(0, prefix.size());
    rest.remove(QRegularExpression(QStringLiteral("\\s")));
    if (rest.size() < kShortestCode) {
        *error = kNotALink;
        return false;
    }
    int length = 0;
    while (length < rest.size() && !EndsCode(rest.at(length)))
        ++length;
    if (length == 0) {
        *error = kNotALink;
        return false;
    }
    *shareCode = rest.left(length);
    *receiveCode = AccessCode(rest);
    static const QRegularExpression valid(QStringLiteral("^[a-zA-Z0-9]+$"));
    if (!valid.match(*shareCode).hasMatch()) {
        *error = QStringLiteral("分享码(%1)含有非法字符，请检查该分享链接！").arg(*shareCode);
        return false;
    }
    if (!receiveCode->isEmpty() && !valid.match(*receiveCode).hasMatch()) {
        *error = QStringLiteral("访问码(%1)含有非法字符，请检查该分享链接！").arg(*receiveCode);
        return false;
    }
    return true;
}
