/*
 * Asks the service's API for a document's preview address, and turns JSON from the service and
 * from pages into the program's own data. GetPreviewURL sends the request with the login data and
 * leaves the reply to ParsePreviewReply. The two parsers are static and need no connection.
 */
#include "Requester.h"

#include "CLoginData.h"
#include "CRequestHttps.h"
#include "common/CompanionRecords.h"
#include "common/ServiceHosts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace docviewer {

Requester *Requester::GetInstance()
{
    // C++ initialises a local static once even when two threads arrive together. The instance is
    // not deleted.
    static Requester *instance = new Requester;
    return instance;
}

int Requester::GetPreviewURL(const QString &pickCode,
                             QString *address,
                             QString *message,
                             CRequestHttps *http)
{
    QMap<QString, QString> login;
    QString userId;
    CLoginData::GetInstance()->GetLoginData(&login, &userId);
    const QString base
        = ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/ufile/document?"));
    // Encoding keeps a "&" in the code from starting a new parameter: "a&b" is sent as
    // "pickcode=a%26b". One arg call fills both places, so percent signs in the inserted texts are
    // not taken for markers.
    const QString url = QStringLiteral("%1pickcode=%2")
                            .arg(base, QString::fromLatin1(QUrl::toPercentEncoding(pickCode)));
    QByteArray reply;
    // When the exchange itself fails, address and message stay as the caller set them.
    if (http->Request(url, CRequestHttps::Get, login, QByteArray(), &reply) != 0)
        return -1;
    return ParsePreviewReply(reply, address, message) > 0 ? 1 : -1;
}

int Requester::ParsePreviewReply(const QByteArray &reply, QString *address, QString *message)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(reply, &error).object();
    if (error.error != QJsonParseError::NoError)
        return -1;
    // Going through a variant accepts the code as a number or as text: 0 and "0" both mean
    // success.
    if (object.value(QStringLiteral("code")).toVariant().toLongLong() != 0) {
        *message = object.value(QStringLiteral("message")).toString();
        return -1;
    }
    *address = object.value(QStringLiteral("data"))
                   .toObject()
                   .value(QStringLiteral("prew_url"))
                   .toString();
    return 1;
}

void Requester::ParseDownloadTasks(const QByteArray &json, SubAppInfo *record)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
    if (error.error != QJsonParseError::NoError)
        return;
    const QJsonArray list = object.value(QStringLiteral("list")).toArray();
    const bool referred = !object.value(QStringLiteral("ref_url")).toString().isEmpty();
    // Counts the whole list, while the loop below stops at the capacity, so taskCount can be
    // larger than the number of entries in tasks.
    record->taskCount = list.size();
    record->tasks.clear();
    for (int i = 0; i < list.size() && i < SUB_APP_TASK_CAPACITY; ++i) {
        const QJsonObject item = list.at(i).toObject();
        SubAppTaskInfo task;
        task.text = item.value(QStringLiteral("n")).toVariant().toString();
        // Spaces and line breaks are taken out everywhere, not just at the ends: "my file.txt"
        // becomes "myfile.txt".
        task.text.remove(QLatin1Char(' '));
        task.text.remove(QLatin1Char('\n'));
        task.pickCode = item.value(QStringLiteral("pc")).toString();
        // true, 1 and "1" make a folder; 0, "0", "false" or a missing key do not.
        task.isFolder = item.value(QStringLiteral("is_dir")).toVariant().toBool();
        // A name with a path, from a referring page, is always a file.
        if (referred && task.text.contains(QLatin1Char('/')))
            task.isFolder = false;
        record->tasks << task;
    }
}

} // namespace docviewer
