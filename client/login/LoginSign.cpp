/*
 * Signs texts through two functions resolved at run time from a separately loaded library.
 * Construction and Reload both run Init, which takes the key from the settings or the service,
 * decodes it from base64 and passes it to sig_init. Calc returns an empty string unless the latest
 * Init succeeded. The first GetInstance call does all of this before it returns, so it may wait
 * for a request.
 */
#include "LoginSign.h"

#include "PassportRequests.h"
#include "client/core/SettingManager.h"
#include "common/Logger.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>

namespace {
const QString kSettingKey = QStringLiteral("login_sign");
constexpr int kSignatureBuffer = 2048;
} // namespace

LoginSign *LoginSign::GetInstance()
{
    static LoginSign *instance = new LoginSign;
    return instance;
}

LoginSign::LoginSign(const QString &libraryFolder)
    : m_libraryFolder(libraryFolder)
{
    m_initialised = Init(false);
}

// The library stays loaded for the life of the process: its key is state.
LoginSign::~LoginSign() = default;

// The new result replaces the old one: if sig_init does not accept what was fetched, Calc returns
// empty strings even if it worked before.
void LoginSign::Reload()
{
    m_initialised = Init(true);
}

bool LoginSign::Init(bool reload)
{
    QString key;
    if (!reload)
        key = SettingManager::GetInstance()->GetValue(kSettingKey, false).toString();
    // FetchKey's result is not needed here, because a failed fetch leaves key empty and sig_init
    // then decides on a blob of length 0.
    if (key.isEmpty())
        FetchKey(&key);
    const QByteArray blob = QByteArray::fromBase64(key.toUtf8());
    // A set m_sigInit marks the library as loaded, so a Reload reuses it and only passes in the
    // new key.
    if (!m_sigInit)
        LoadLibrary();
    // The null test comes first so that a missing library or symbol is never called; sig_init
    // reports success as 0.
    if (!m_sigInit || m_sigInit(blob.constData(), unsigned(blob.size())) != 0) {
        // The key material is a secret: only its size reaches the log.
        Logger::GetInstance()->Write(
            LOG_DEBUG, "sig_init failed! sign length is %d", int(key.size()));
        return false;
    }
    return true;
}

void LoginSign::LoadLibrary()
{
    const QString folder
        = m_libraryFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_libraryFolder;
    m_library = new QLibrary(folder + QStringLiteral("/sigVyn"));
    if (!m_library->load()) {
        Logger::GetInstance()->Write(LOG_INFO, "sigVyn load failed!");
        return;
    }
    m_sigInit = reinterpret_cast<InitFunction>(m_library->resolve("sig_init"));
    m_sigCalc = reinterpret_cast<CalcFunction>(m_library->resolve("sig_calc"));
}

// This request has to stay unsigned: signing calls GetInstance, whose static may still be under
// construction at this point.
bool LoginSign::FetchKey(QString *out)
{
    QByteArray reply;
    return PassportRequests::Post(
               QStringLiteral("/app/1.0/windows/1.0/login/getSign"), QString(), &reply)
           && ParseKeyReply(reply, out);
}

bool LoginSign::ParseKeyReply(QByteArray reply, QString *out)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    const QJsonObject object = doc.object();
    // toInt gives 0 for anything but a number, so a missing "state" or a JSON true counts as a
    // failure and leaves *out untouched.
    if (object.value(QStringLiteral("state")).toInt() != 0) {
        *out = object.value(QStringLiteral("data"))
                   .toObject()
                   .value(QStringLiteral("sign"))
                   .toString();
        SettingManager::GetInstance()->SetValue(kSettingKey, *out);
        return true;
    }
    Logger::GetInstance()->Write(
        LOG_ERROR,
        "get login sign failed, error is %s",
        object.value(QStringLiteral("error")).toString().toUtf8().constData());
    return false;
}

QString LoginSign::Calc(QString text)
{
    if (!m_initialised) {
        Logger::GetInstance()->Write(LOG_DEBUG, "[error]LoginSign init failed!");
        return QString();
    }
    QByteArray buffer(kSignatureBuffer, '\0');
    const QByteArray bytes = text.toUtf8();
    // A missing sig_calc is turned into -1, so it takes the same path as a failed calculation.
    const int written = m_sigCalc ? m_sigCalc(bytes.constData(), bytes.size(), buffer.data()) : -1;
    if (written <= 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "[error]LoginSign calculate failed!");
        return QString();
    }
    // The text ends at the first zero byte; written serves only as the success test.
    return QString::fromUtf8(buffer.constData());
}
