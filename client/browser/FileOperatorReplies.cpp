/*
 * Decides from the service's JSON replies whether a change was accepted and which text the caller
 * may show. The functions keep no state and do no network work, so they can be run on reply bytes
 * alone. A reply that cannot be parsed is a failure that leaves *error as it was. Otherwise the
 * reply's state decides, except for the security key, where a code does.
 */
#include "FileOperator.h"
#include "client/api/RequesterHelpers.h"
#include "client/records/CNode.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QJsonObject>

using RequesterHelpers::ParseJson;
using RequesterHelpers::ParseObject;

namespace {
bool State(const QJsonObject &object)
{
    return RequesterHelpers::StateIsTrue(object);
}

// A missing key gives an empty string, and so does a number, which QJsonValue::toString does not
// convert.
QString Text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

void LogState(bool state, const QString &error)
{
    Logger::GetInstance()->Write(
        LOG_DEBUG, "get token, state:%d error:%s", state ? 1 : 0, error.toUtf8().constData());
}
} // namespace

int FileOperator::ParseStateReply(QByteArray reply, QString *error)
{
    QJsonObject object;
    if (!ParseJson(reply, &object))
        return -1;
    // On success *error is not written, so a text from an earlier call would remain.
    if (State(object))
        return 1;
    *error = Text(object, "error");
    return -1;
}

bool FileOperator::ParseDeleteReply(QByteArray reply, QString *error)
{
    QJsonObject object;
    if (!ParseObject(reply, &object))
        return false;
    // The result rests on the state alone; the error text is copied even on success.
    const bool state = State(object);
    *error = Text(object, "error");
    LogState(state, *error);
    return state;
}

bool FileOperator::ParseRecycleReply(QStringList ids,
                                     QByteArray reply,
                                     QString *error,
                                     bool perItem)
{
    QJsonObject object;
    if (!ParseObject(reply, &object))
        return false;
    bool result = State(object);
    *error = Text(object, "error");
    // A refusal of the whole request names no item: its own text stands.
    if (!perItem || !result)
        return result;
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    // Stops at the first item not confirmed. For ids 5 and 6 with 6 refused, the result is false
    // with the text of 6, although 5 went through.
    for (const QString &id : ids) {
        const QJsonObject entry = data.value(id).toObject();
        result = State(entry);
        if (!result) {
            *error = Text(entry, "error");
            return false;
        }
    }
    return result;
}

bool FileOperator::ParseCreateFolderResponse(QByteArray reply, CNode *node, QString *error)
{
    Infor trace(LOG_DEBUG, "FileOperator::ParseCreateFolderResponse");
    QJsonObject object;
    if (!ParseObject(reply, &object))
        return false;
    const bool state = State(object);
    *error = Text(object, "error");
    LogState(state, *error);
    // Stricter than the other parsers: an error text fails the call even when the state is true.
    // *node is written only after this test.
    if (!state || !error->isEmpty())
        return false;
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    node->SetParentId(Text(data, "parent_id"));
    node->SetId(Text(data, "category_id"));
    node->SetName(Text(data, "category_name"));
    node->SetPickCode(Text(data, "pick_code"));
    node->SetUpdateTime(Text(data, "utime"));
    node->SetType(0);
    return true;
}

int FileOperator::ParsePlainReply(int result, QByteArray reply, bool checkErrNo, QString *error)
{
    // A failed exchange passes its own result through, and the reply is not read.
    if (result != 0)
        return result;
    QJsonObject object;
    if (!ParseJson(reply, &object))
        return 0;
    if (error)
        *error = Text(object, "error");
    // A reply without errNo reads as 0 here and is judged by its state.
    if (checkErrNo && object.value(QStringLiteral("errNo")).toInt() != 0)
        return 0;
    return State(object) ? 1 : 0;
}

QString FileOperator::ParseSecurityKeyReply(QByteArray reply, QString *error)
{
    QJsonObject object;
    if (!ParseJson(reply, &object))
        return QString();
    // A missing code reads as 0, but without a token the result is still empty, which callers take
    // as a refusal.
    if (object.value(QStringLiteral("code")).toInt() != 0) {
        *error = Text(object, "message");
        return QString();
    }
    return Text(object.value(QStringLiteral("data")).toObject(), "token");
}
