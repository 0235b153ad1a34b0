/*
 * Changes shares, the share agreement and the receive history through the web API. The three share
 * setters differ only in the fields they give to PostShareUpdate, which puts the share codes in
 * front and sends the form. ParseStateReply judges the replies. In the methods that return int, a
 * failed request gives -1, and an empty list of codes or ids gives 0 before anything is sent.
 */
#include "Requester.h"
#include "RequesterHelpers.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

namespace {
QString ApiUrl(const char *path)
{
    return ServiceHosts::Url(ServiceHosts::kApi, QString::fromLatin1(path));
}

// The service reads the share codes as a list closed by a comma each.
QString ShareCodeList(const QStringList &codes)
{
    // The last code gets its comma too: "a" and "b" give "a,b,", unlike the plain join used for
    // the history ids.
    QString text;
    for (const QString &code : codes)
        text += code + QLatin1Char(',');
    return text;
}
} // namespace

int Requester::PostShareUpdate(QStringList shareCodes, const QList<QPair<QString, QString>> &fields)
{
    // Stops here so that an update without share codes never reaches the service; the three
    // setters rely on this and do not check themselves.
    if (shareCodes.isEmpty())
        return 0;
    QList<QPair<QString, QString>> form{{QStringLiteral("share_code"), ShareCodeList(shareCodes)}};
    form += fields;
    QByteArray reply;
    if (RequesterHelpers::Post(ApiUrl("/pc/share/updateshare"), FormText(form), &reply) != 0)
        return -1;
    return ParseStateReply(reply);
}

int Requester::SetShareAutoRenewal(QStringList shareCodes, int autoRenewal)
{
    return PostShareUpdate(shareCodes,
                           {{QStringLiteral("auto_renewal"), QString::number(autoRenewal)}});
}

int Requester::CancelShare(QStringList shareCodes)
{
    return PostShareUpdate(shareCodes, {{QStringLiteral("action"), QStringLiteral("cancel")}});
}

int Requester::SetShareReceiveCode(QStringList shareCodes, QString receiveCode)
{
    return PostShareUpdate(shareCodes,
                           {{QStringLiteral("receive_code"), receiveCode},
                            {QStringLiteral("is_custom_code"), QStringLiteral("1")}});
}

// Returns the reverse of the service's state: false when ParseStateReply gives 1, true for any
// other result. A failed request also gives true, so a caller can't tell it from a reply with
// another state.
bool Requester::isAllowShareProtocol()
{
    Infor trace(LOG_DEBUG, TraceName("isAllowShareProtocol"));
    QByteArray reply;
    if (RequesterHelpers::Get(ApiUrl("/pc/user/allow_protocol?action=pubshare"), &reply) != 0) {
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "Requester::isAllowShareProtocol request failed, error is %s!",
                                     reply.constData());
        return true;
    }
    return ParseStateReply(reply) != 1;
}

// Uses the path that isAllowShareProtocol queries, but as a POST with the action in the form body.
int Requester::SetAllowShareProtocol()
{
    Infor trace(LOG_DEBUG, TraceName("SetAllowShareProtocol"));
    QByteArray reply;
    const QString body = FormText({{QStringLiteral("action"), QStringLiteral("pubshare")}});
    if (RequesterHelpers::Post(ApiUrl("/pc/user/allow_protocol"), body, &reply) != 0) {
        Logger::GetInstance()->Write(
            LOG_ERROR, "SetAllowShareProtocol failed! error is %s", reply.constData());
        return -1;
    }
    return ParseStateReply(reply);
}

// Takes no ids: the entries are chosen by type, while DeleteReceiveHistory names each one.
int Requester::ClearReceiveHistory()
{
    QByteArray reply;
    const QString body = FormText({{QStringLiteral("type"), QStringLiteral("1,7")},
                                   {QStringLiteral("with_file"), QStringLiteral("0")}});
    if (RequesterHelpers::Post(ApiUrl("/pc/history/clean"), body, &reply) != 0)
        return -1;
    return ParseStateReply(reply);
}

int Requester::DeleteReceiveHistory(QStringList ids)
{
    if (ids.isEmpty())
        return 0;
    QByteArray reply;
    const QString body = FormText({{QStringLiteral("id"), ids.join(QLatin1Char(','))},
                                   {QStringLiteral("action"), QStringLiteral("delete")}});
    if (RequesterHelpers::Post(ApiUrl("/pc/history/delete"), body, &reply) != 0)
        return -1;
    return ParseStateReply(reply);
}
