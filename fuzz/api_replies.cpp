// The API reply readers fed as JSON: the login reply, the download address
// and its decoded "data", the upload initialisation, its callback and the
// object-storage token. The first byte picks the reader.

#include "FuzzSupport.h"
#include "PathOracle.h"
#include "client/api/Requester.h"
#include "client/login/LoginReply.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

namespace {
void Check(bool property)
{
    if (!property)
        std::abort();
}

void LoginReply(const QByteArray &reply)
{
    LoginInfo login;
    UserInfo user;
    if (!ReadLoginReply(QJsonDocument::fromJson(reply).object(), "a=1;", &login, &user))
        return;
    // A session that passed carries a user id of digits only.
    Check(!login.userId.isEmpty());
    for (const QChar c : login.userId)
        Check(c.isDigit());
    // The cookie text becomes a request header: no line break may reach it.
    for (const QChar c : login.cookies.value(QStringLiteral("cookie")))
        Check(c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QChar(0));
}

// The address is kept only where the file lands inside its download folder.
void DownloadInfo(const QByteArray &information)
{
    const QString folder = FuzzSupport::Home() + QStringLiteral("/downloads/");
    TransferElementInfo element;
    element.path = folder;
    QString address;
    Requester::GetInstance()->ParseDownloadInfo(
        QStringLiteral("1"), &element, information, &address);
    if (!address.isEmpty())
        Check(PathOracle::IsStrictlyInside(folder, element.path + element.localname));
    // However large the size in the reply, it never reads as negative.
    const QJsonObject info
        = QJsonDocument::fromJson(information).object().value(element.fileid).toObject();
    if (info.value(QStringLiteral("file_size")).toDouble() >= 0)
        Check(element.filesize >= 0);
}

void Upload(quint8 choice, const QByteArray &reply)
{
    Requester *requester = Requester::GetInstance();
    if (choice == 0) {
        UploadInitInfo info;
        requester->ParseInitUpload(reply, &info);
    } else if (choice == 1) {
        QString message;
        int code = 1;
        // As the multipart client hands it on: the whole body, NUL bytes too.
        const QString text = QString::fromUtf8(reply.constData(), reply.size());
        requester->ParseUploadCallback(text, &message, &code);
        // Acceptance needs an explicit mark; an empty object never gives it.
        if (QJsonDocument::fromJson(text.toUtf8()).object().isEmpty())
            Check(code != 0);
    } else {
        QString id, secret, token;
        requester->ParseUploadToken(reply, &id, &secret, &token);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Start();
    FuzzSupport::Input input(data, size);
    const quint8 choice = input.Byte() % 6;
    const QByteArray reply = input.Rest();
    if (choice == 0) {
        LoginReply(reply);
    } else if (choice == 1) {
        QString encoded;
        TransferElementInfo element;
        Requester::GetInstance()->ParseDownloadAddr(reply, &encoded, &element);
    } else if (choice == 2) {
        DownloadInfo(reply);
    } else {
        Upload(choice - 3, reply);
    }
    return 0;
}
