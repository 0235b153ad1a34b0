/*
 * Plays the QR login from token to session. A token request puts a new code in m_codes under its
 * uid; the picture, the status poll and the sign-in then look that code up again. Scan, Confirm
 * and Expire change the same entry from the test's side, and the sign-in goes through only for a
 * code that is confirmed and not expired. One mutex guards the codes, the counters and the last
 * session, since route handlers and test calls share them.
 */
#include "FakeQrcode.h"

#include "FakePassport.h"
#include "FakeService.h"
#include "common/ServiceHosts.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPainter>
#include <QRandomGenerator>

namespace {
constexpr int kModules = 25;
constexpr int kModulePixels = 4;
constexpr int kQuietModules = 2;
constexpr int kCodeExpired = 40199002;
constexpr int kBadCode = 40199001;

QString QrcodeLabel()
{
    return QString::fromLatin1(ServiceHosts::kQrCode);
}

QString StatusText(int status)
{
    switch (status) {
    case 1:
        return QStringLiteral("扫描成功，请在手机上确认");
    case 2:
        return QStringLiteral("已确认，正在登录");
    default:
        return QStringLiteral("等待扫码");
    }
}

QJsonObject Refusal(int code, const QString &message)
{
    // The text goes out under both "message" and "error", and state 0 marks the failure. The
    // sign-in route builds its own refusals, which carry no code.
    return {{"state", 0}, {"code", code}, {"message", message}, {"error", message}};
}

// True in three corners of 8 by 8 modules: the 7-module finder square plus one light module
// separating it from the data. The bottom right corner is left out, so it holds data modules.
bool InFinder(int x, int y)
{
    const auto near = [](int v) {
        return v < 8 || v >= kModules - 8;
    };
    return near(x) && near(y) && !(x >= kModules - 8 && y >= kModules - 8);
}

// A finder square's ring and centre, or a data module from the hash bits.
bool ModuleIsDark(int x, int y, const QByteArray &bits)
{
    if (InFinder(x, y)) {
        // Maps either edge onto finder coordinates 0 to 6. With 25 modules the far square starts
        // at 18, so x = 17 gives -1 and x = 7 stays 7; both are the light separator and fall out
        // of range below.
        const int fx = x < 8 ? x : x - (kModules - 7);
        const int fy = y < 8 ? y : y - (kModules - 7);
        if (fx < 0 || fy < 0 || fx > 6 || fy > 6)
            return false;
        const bool ring = fx == 0 || fy == 0 || fx == 6 || fy == 6;
        const bool centre = fx >= 2 && fx <= 4 && fy >= 2 && fy <= 4;
        return ring || centre;
    }
    // Row and column 6 alternate dark and light between the finder squares.
    if (x == 6 || y == 6)
        return (x + y) % 2 == 0;
    // Bits must not be empty, or the modulo divides by zero. A 32-byte hash has 256 bits for 625
    // modules, so the pattern wraps: x = 10, y = 10 gives 260 % 256 = 4, which is bit 4 of byte 0.
    const int bit = (y * kModules + x) % (bits.size() * 8);
    return (bits.at(bit / 8) >> (bit % 8)) & 1;
}
} // namespace

// The handlers keep this object's pointer, and the sign-in handler a reference to the service, so
// both must outlive the last request.
void FakeQrcode::AddRoutes(FakeService &service)
{
    const auto open = FakeService::Access::Open;
    service.AddRoute(
        "GET",
        QrcodeLabel(),
        "/api/1.0/windows/1.0/token",
        [this](const FakeRequest &, FakeReply &reply) { reply.SetJson(IssueToken()); },
        open);
    service.AddRoute(
        "GET",
        QrcodeLabel(),
        "/api/1.0/windows/1.0/qrcode",
        [this](const FakeRequest &request, FakeReply &reply) {
            const QString uid = request.params.value(QStringLiteral("uid"));
            QMutexLocker lock(&m_mutex);
            if (!m_codes.contains(uid)) {
                reply.status = 404;
                reply.SetJson(Refusal(kBadCode, QStringLiteral("二维码不存在")));
                return;
            }
            QBuffer png(&reply.body);
            png.open(QIODevice::WriteOnly);
            Picture(uid).save(&png, "PNG");
            reply.contentType = "image/png";
        },
        open);
    service.AddRoute(
        "GET",
        QrcodeLabel(),
        "/get/status/",
        [this](const FakeRequest &request, FakeReply &reply) { reply.SetJson(Status(request)); },
        open);
    service.AddRoute(
        "POST",
        QString::fromLatin1(ServiceHosts::kPassport),
        "/app/1.0/windows/1.0/login/qrcode",
        [this, &service](const FakeRequest &request, FakeReply &reply) {
            reply.SetJson(SignIn(service, request));
        },
        open);
}

QJsonObject FakeQrcode::IssueToken()
{
    QMutexLocker lock(&m_mutex);
    auto *random = QRandomGenerator::global();
    const QString uid = QString::number(random->generate64(), 16);
    Code code;
    code.sign = QString::number(random->generate64(), 16);
    code.time = QDateTime::currentSecsSinceEpoch();
    m_codes.insert(uid, code);
    m_lastUid = uid;
    ++m_issued;
    const QJsonObject data{{"uid", uid},
                           {"sign", code.sign},
                           {"time", double(code.time)},
                           {"qrcode", 86},
                           {"bind_code", 0}};
    return {{"state", 1}, {"code", 0}, {"message", ""}, {"error", ""}, {"data", data}};
}

QJsonObject FakeQrcode::Status(const FakeRequest &request)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_codes.constFind(request.params.value(QStringLiteral("uid")));
    // Uid, sign and time must all match what the token reply gave. Time is compared as decimal
    // text, so "0123" does not match 123. This check comes before expiry, so a wrong sign on an
    // expired code is answered as a bad code.
    if (it == m_codes.constEnd() || it->sign != request.params.value(QStringLiteral("sign"))
        || QString::number(it->time) != request.params.value(QStringLiteral("time"))) {
        return Refusal(kBadCode, QStringLiteral("二维码参数错误"));
    }
    if (it->expired)
        return Refusal(kCodeExpired, QStringLiteral("二维码已过期"));
    const QJsonObject data{{"status", it->status}, {"msg", StatusText(it->status)}};
    return {{"state", 1}, {"code", 0}, {"message", ""}, {"data", data}};
}

QJsonObject FakeQrcode::SignIn(FakeService &service, const FakeRequest &request)
{
    qint64 userId = 0;
    {
        // The lock covers only the lookup and is released before the service's state is edited, so
        // m_mutex is not held across Edit.
        QMutexLocker lock(&m_mutex);
        auto it = m_codes.find(request.form.value(QStringLiteral("account")));
        if (it == m_codes.end() || it->status != 2 || it->expired)
            return {{"state", 0}, {"error", QStringLiteral("二维码未确认")}};
        userId = it->userId;
    }
    FakeSession session;
    // An empty object stands for an account that does not exist, and is turned into a refusal
    // below without touching the counter or the last session.
    const QJsonObject reply = service.Edit([userId, &session](FakeState &state) {
        return state.Account(userId) ? FakePassport::SignInReply(state, userId, &session)
                                     : QJsonObject();
    });
    if (reply.isEmpty())
        return {{"state", 0}, {"error", QStringLiteral("账号不存在")}};
    QMutexLocker lock(&m_mutex);
    ++m_signIns;
    m_lastSession = session;
    return reply;
}

// The change runs with m_mutex held, and the mutex is not recursive: a callback that calls a
// locking method of this class would deadlock.
bool FakeQrcode::Update(const QString &uid, const std::function<void(Code &)> &change)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_codes.find(uid);
    if (it == m_codes.end())
        return false;
    change(*it);
    return true;
}

QString FakeQrcode::LastUid() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastUid;
}

int FakeQrcode::TokensIssued() const
{
    QMutexLocker lock(&m_mutex);
    return m_issued;
}

bool FakeQrcode::Scan(const QString &uid)
{
    return Update(uid, [](Code &code) { code.status = 1; });
}

// No earlier Scan is needed, and the account is not checked here; an unknown userId is refused at
// sign-in. A Scan after this sets the status back to 1, and sign-in is then refused until the code
// is confirmed again.
bool FakeQrcode::Confirm(const QString &uid, qint64 userId)
{
    return Update(uid, [userId](Code &code) {
        code.status = 2;
        code.userId = userId;
    });
}

// Leaves the status as it is; the flag wins over it in both the poll and the sign-in, even for a
// confirmed code.
bool FakeQrcode::Expire(const QString &uid)
{
    return Update(uid, [](Code &code) { code.expired = true; });
}

int FakeQrcode::SignIns() const
{
    QMutexLocker lock(&m_mutex);
    return m_signIns;
}

FakeSession FakeQrcode::LastSession() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastSession;
}

QImage FakeQrcode::Picture(const QString &uid)
{
    const QByteArray bits = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256);
    // The light margin counts on both sides: (25 + 2 * 2) * 4 = 116 pixels. Module (0, 0)
    // therefore starts at pixel (8, 8).
    const int side = (kModules + 2 * kQuietModules) * kModulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < kModules; ++y) {
        for (int x = 0; x < kModules; ++x) {
            if (ModuleIsDark(x, y, bits)) {
                painter.fillRect((x + kQuietModules) * kModulePixels,
                                 (y + kQuietModules) * kModulePixels,
                                 kModulePixels,
                                 kModulePixels,
                                 Qt::black);
            }
        }
    }
    return image;
}
