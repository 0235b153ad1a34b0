/*
 * Serves the changes to existing shares, the pre-check of a new one, the consent to the share
 * agreement and the removal of history records. Each handler reads its form or query fields, works
 * on the record of the requesting user and answers with Success or Failure. AddShareRoutes binds
 * them to their paths, where one path has two handlers, GET to ask for the consent and POST to
 * give it. Handlers that change something check their input before the first change.
 */
#include "FakeShareRoutes.h"

#include "FakeRouteHelpers.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

using namespace FakeRouteHelpers;

namespace {
const QString kError = QStringLiteral("error");

// Takes four ASCII letters or digits, in either case. The lone "1" that asks for a system code
// does not match, so UpdateShares has to let it through separately.
bool IsReceiveCode(const QString &code)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Za-z]{4}$"));
    return pattern.match(code).hasMatch();
}

// What a share gets when "1" asks the service for a code of its own choice.
QString NewSystemCode()
{
    // The letters l and o and the digits 0 and 1 are left out, as they are easily misread. What
    // remains also passes IsReceiveCode.
    static const QString alphabet = QStringLiteral("abcdefghijkmnpqrstuvwxyz23456789");
    QString code;
    for (int i = 0; i < 4; ++i)
        code += alphabet.at(QRandomGenerator::global()->bounded(alphabet.size()));
    return code;
}

// Gives only the wording. A number without a text of its own gets the general refusal, and
// SendShare still reports the number itself in "errno".
QString ShareWarningText(int number)
{
    switch (number) {
    case 4100014:
        return QStringLiteral("文件含违规内容，不能分享");
    case 4100016:
        return QStringLiteral("文件正在审核中，暂不能分享");
    case 4100005:
        return QStringLiteral("分享的文件个数超出限制");
    default:
        return QStringLiteral("暂不能分享该文件");
    }
}

// Checks everything first, so that a refused request changes nothing.
QJsonObject UpdateShares(FakeState &state, const FakeRequest &request)
{
    QMap<QString, FakeShare> &shares = state.Record(request.userId).shares;
    const QStringList codes = ItemList(request.form.value(QStringLiteral("share_code")));
    if (codes.isEmpty())
        return Failure(kError, QStringLiteral("参数错误"));
    // One unknown code refuses the whole request, before any share is touched. The loop further
    // down relies on this, since shares[code] would create an empty share for a code that is not
    // there.
    for (const QString &code : codes) {
        if (!shares.contains(code))
            return Failure(kError, QStringLiteral("分享不存在"));
    }
    // Presence is tested apart from the value, so that a request without the field leaves the
    // access codes alone, while an empty value is refused as malformed.
    const bool setCode = request.form.contains(QStringLiteral("receive_code"));
    const QString receiveCode = request.form.value(QStringLiteral("receive_code"));
    const bool systemCode = receiveCode == QStringLiteral("1");
    // A new access code needs is_custom_code "1" in both cases, for a code of the user's choice
    // and for the "1" that asks for a system code. The test runs for a cancel request too, if it
    // carries the field.
    if (setCode
        && (request.form.value(QStringLiteral("is_custom_code")) != QStringLiteral("1")
            || !(systemCode || IsReceiveCode(receiveCode)))) {
        return Failure(kError, QStringLiteral("提取码格式错误"));
    }
    for (const QString &code : codes) {
        // Cancelling wins over the other fields, which are then not applied. A code listed twice
        // does no harm here, as removing it again does nothing.
        if (request.form.value(QStringLiteral("action")) == QStringLiteral("cancel")) {
            shares.remove(code);
            continue;
        }
        if (request.form.contains(QStringLiteral("auto_renewal")))
            shares[code].autoRenewal = request.form.value(QStringLiteral("auto_renewal")) == "1";
        if (setCode) {
            // The draw is made inside the loop, so several shares changed by one request each get
            // a system code of their own, whereas a custom code is given to all of them alike.
            shares[code].receiveCode = systemCode ? NewSystemCode() : receiveCode;
            shares[code].customCode = !systemCode;
        }
    }
    return Success();
}

// The reply carries no consent field: success means the agreement was accepted, failure that it
// was not or that the action is wrong.
QJsonObject AgreementState(FakeState &state, const FakeRequest &request)
{
    if (request.params.value(QStringLiteral("action")) != QStringLiteral("pubshare"))
        return Failure(kError, QStringLiteral("参数错误"));
    return state.Record(request.userId).shareAgreementAccepted
               ? Success()
               : Failure(kError, QStringLiteral("未同意分享协议"));
}

QJsonObject AcceptAgreement(FakeState &state, const FakeRequest &request)
{
    if (request.form.value(QStringLiteral("action")) != QStringLiteral("pubshare"))
        return Failure(kError, QStringLiteral("参数错误"));
    // Accepting again changes nothing and succeeds as well.
    state.Record(request.userId).shareAgreementAccepted = true;
    return Success();
}

// The pre-check before a share is made: a file the test marked with a
// "share_errno" field refuses the whole share with that number. Making the
// share (ignore_warn=1) is not served yet.
QJsonObject SendShare(FakeState &state, const FakeRequest &request)
{
    const QList<qint64> ids = IdList(request.form.value(QStringLiteral("file_ids")));
    if (ids.isEmpty())
        return Failure(kError, QStringLiteral("参数错误"));
    // A missing ignore_warn reads as an empty text and is refused like any value but "0".
    if (request.form.value(QStringLiteral("ignore_warn")) != QStringLiteral("0"))
        return Failure(kError, QStringLiteral("参数错误"));
    // Files are looked at in the order of the request and the first problem ends the check. With a
    // marked file before a missing one, the reply gives the mark's number, and the other way round
    // it says the file does not exist.
    for (const qint64 id : ids) {
        const FakeEntry *entry = OwnEntry(state, request.userId, id);
        if (!entry)
            return Failure(kError, QStringLiteral("文件不存在"));
        // A file without the field reads as 0, which means no objection.
        const int warning = entry->fields.value(QStringLiteral("share_errno")).toInt();
        if (warning != 0) {
            QJsonObject reply = Failure(kError, ShareWarningText(warning));
            reply.insert(QStringLiteral("errno"), warning);
            return reply;
        }
    }
    QJsonObject reply = Success();
    reply.insert(QStringLiteral("errno"), 0);
    return reply;
}

// Type 3 is the watch history of videos; the others are the kinds of received shares.
QJsonObject CleanHistory(FakeState &state, const FakeRequest &request)
{
    QList<int> types;
    for (const QString &type : ItemList(request.form.value(QStringLiteral("type"))))
        types.append(type.toInt());
    if (types.isEmpty())
        return Failure(kError, QStringLiteral("参数错误"));
    FakeUserRecord &record = state.Record(request.userId);
    // For type 3 the watch history is emptied as a whole, and the receive history below is still
    // filtered by the same types. Types "0" and "3" together thus clear the watch list and drop
    // received entries of type 0 or 3.
    if (types.contains(3))
        record.player.history.clear();
    QList<FakeHistoryEntry> &history = record.receiveHistory;
    history.erase(
        std::remove_if(history.begin(),
                       history.end(),
                       [&](const FakeHistoryEntry &entry) { return types.contains(entry.type); }),
        history.end());
    // Cleaning succeeds even if nothing matched, unlike DeleteHistory, which reports a failure
    // then.
    return Success();
}

// The player deletes a watch record by its id alone; the receive history asks
// with action "delete".
QJsonObject DeleteHistory(FakeState &state, const FakeRequest &request)
{
    const QList<qint64> ids = IdList(request.form.value(QStringLiteral("id")));
    FakeUserRecord &record = state.Record(request.userId);
    // The mere presence of "action" picks the list, because ids of watch records and of received
    // shares are looked up separately.
    if (!request.form.contains(QStringLiteral("action"))) {
        QList<FakeWatch> &watched = record.player.history;
        const int before = watched.size();
        watched.erase(
            std::remove_if(watched.begin(),
                           watched.end(),
                           [&](const FakeWatch &watch) { return ids.contains(watch.id); }),
            watched.end());
        // The shrunken size shows whether anything was deleted. One known id among unknown ones is
        // enough for success, while an empty id list removes nothing and fails.
        return watched.size() < before ? Success() : Failure(kError, QStringLiteral("记录不存在"));
    }
    if (request.form.value(QStringLiteral("action")) != QStringLiteral("delete"))
        return Failure(kError, QStringLiteral("参数错误"));
    QList<FakeHistoryEntry> &history = record.receiveHistory;
    const int before = history.size();
    history.erase(
        std::remove_if(history.begin(),
                       history.end(),
                       [&](const FakeHistoryEntry &entry) { return ids.contains(entry.id); }),
        history.end());
    return history.size() < before ? Success() : Failure(kError, QStringLiteral("记录不存在"));
}
} // namespace

void AddShareRoutes(FakeService &service)
{
    service.AddRoute(
        "POST", ApiLabel(), "/pc/share/updateshare", StateRoute(service, UpdateShares));
    service.AddRoute("POST", ApiLabel(), "/pc/share/send", StateRoute(service, SendShare));
    service.AddRoute(
        "GET", ApiLabel(), "/pc/user/allow_protocol", StateRoute(service, AgreementState));
    service.AddRoute(
        "POST", ApiLabel(), "/pc/user/allow_protocol", StateRoute(service, AcceptAgreement));
    service.AddRoute("POST", ApiLabel(), "/pc/history/clean", StateRoute(service, CleanHistory));
    service.AddRoute("POST", ApiLabel(), "/pc/history/delete", StateRoute(service, DeleteHistory));
}
