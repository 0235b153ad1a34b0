/*
 * Issues Chinese-character challenges, draws their pictures and judges the answers. A request
 * without t stores a challenge under the session cookie; later requests for the grid, one
 * candidate or a sign look it up there, and a check removes it. The API host's verify route wants
 * the sign and then the answer, and a right one clears the abnormal mark that the gate reads
 * before other API requests. One mutex guards the challenge map, the last answer and the issue
 * count, while the glyph images are filled in the constructor and only read afterwards.
 */
#include "FakeCaptcha.h"

#include "FakeRouteHelpers.h"
#include "FakeService.h"
#include "common/ServiceHosts.h"

#include <QBuffer>
#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <numeric>

namespace {
// Characters plain enough to tell apart at a glance.
const QString kPool
    = QStringLiteral("天地人和山水日月风云花草木火土金石田中大小上下左右东西南北春秋长江");
// Grid ids run from 0 to 9, so each fits in one decimal digit; the answer string and DrawPicture's
// digitValue() rely on that. The pool must hold at least this many characters.
constexpr int kCandidates = 10;
constexpr int kWanted = 4;
constexpr int kColumns = 5;
constexpr int kGlyphSide = 64;
// The grid as the client's hit test sees it: 56-pixel columns with 1-pixel
// gaps, 49-pixel rows with a 2-pixel gap.
constexpr int kGridWidth = 284;
constexpr int kGridHeight = 100;

// Draws the character in black on a transparent square, so the alpha channel holds its shape,
// which is all Tinted takes from it.
QImage RenderGlyph(QChar character)
{
    QImage glyph(kGlyphSide, kGlyphSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before anything is painted.
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(52);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(glyph.rect(), Qt::AlignCenter, QString(character));
    return glyph;
}

// The glyph in another colour: only its shape is kept.
QImage Tinted(const QImage &glyph, const QColor &color)
{
    // Starts as a solid block of the colour; DestinationIn then scales it by the glyph's alpha,
    // which leaves colour on the strokes and transparency elsewhere.
    QImage tinted(glyph.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, glyph);
    return tinted;
}

// Gives 0 to bound - 1; bound must be positive.
int Random(int bound)
{
    return QRandomGenerator::global()->bounded(bound);
}

QByteArray Png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Sets an HTTP error status beside the JSON; the refusals in Verify and IssueSign leave the status
// alone.
void Refuse(FakeReply &reply, int status, const QString &error)
{
    reply.status = status;
    reply.SetJson({{QStringLiteral("state"), false}, {QStringLiteral("error"), error}});
}

// Shared by the route and the gate: the gate has to let this path through, or a marked account
// could not lift its own mark.
const QByteArray kVerifyPath = "/pc/1.0/user/captcha";

// Thirteen random bytes give 26 hex characters. IssueSign makes its signs the same way.
QByteArray NewSessionId()
{
    QByteArray raw(13, Qt::Uninitialized);
    for (char &byte : raw)
        byte = char(Random(256));
    return raw.toHex();
}
} // namespace

FakeCaptcha::FakeCaptcha()
{
    // A glyph's index is its character's place in the pool; challenges store these indexes.
    for (const QChar character : kPool)
        m_glyphs.append(RenderGlyph(character));
}

// The handlers keep this and the service by address, so both must live as long as requests can
// arrive.
void FakeCaptcha::AddRoutes(FakeService &service)
{
    service.AddRoute(
        "GET",
        "captchaapi",
        "/",
        [this](const FakeRequest &request, FakeReply &reply) { Answer(request, reply); },
        FakeService::Access::Open);
    service.AddRoute("POST",
                     FakeRouteHelpers::ApiLabel(),
                     kVerifyPath,
                     [this, &service](const FakeRequest &request, FakeReply &reply) {
                         Verify(service, request, reply);
                     });
    service.SetGate([&service](const FakeRequest &request, FakeReply &reply) {
        if (request.label != FakeRouteHelpers::ApiLabel() || request.path == kVerifyPath)
            return false;
        // The account is looked for first, so Record is not asked about a user id that has none.
        const bool abnormal = service.Edit([&request](FakeState &state) {
            return state.Account(request.userId) && state.Record(request.userId).profile.abnormal;
        });
        if (abnormal)
            reply.SetJson(FakeReply::SecurityCheck(
                ServiceHosts::Url(ServiceHosts::kCaptcha, QStringLiteral("/"))));
        return abnormal;
    });
}

// A sign needs a stored challenge, so the picture has to be loaded first. Asking again replaces
// the earlier sign, and loading a new picture drops it along with the old challenge.
void FakeCaptcha::IssueSign(const FakeRequest &request, FakeReply &reply)
{
    const QByteArray session = request.Cookies().value("PHPSESSID");
    QMutexLocker lock(&m_mutex);
    const auto it = m_challenges.find(session);
    if (it == m_challenges.end()) {
        reply.SetJson({{QStringLiteral("state"), false},
                       {QStringLiteral("error"), QStringLiteral("验证码已失效，请刷新")}});
        return;
    }
    it->sign = QString::fromLatin1(NewSessionId());
    reply.SetJson({{QStringLiteral("state"), true}, {QStringLiteral("sign"), it->sign}});
}

// An empty stored sign means none was issued; without that test a request that sends no sign would
// match it. The challenge is only read here, so a wrong sign does not spend it.
bool FakeCaptcha::SignMatches(const FakeRequest &request, const QString &sign) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_challenges.constFind(request.Cookies().value("PHPSESSID"));
    return it != m_challenges.constEnd() && !it->sign.isEmpty() && it->sign == sign;
}

// The order of the tests matters: Check erases the challenge whatever its verdict, while a refusal
// before it leaves the challenge usable. SignMatches and Check each lock the mutex, which is not
// recursive, so it must not be held here. The user_id has to be a JSON string, as toString() turns
// a number into an empty string.
void FakeCaptcha::Verify(FakeService &service, const FakeRequest &request, FakeReply &reply)
{
    const QJsonObject body = QJsonDocument::fromJson(request.plainBody).object();
    const auto refuse = [&reply](const QString &error) {
        reply.SetJson({{QStringLiteral("state"), false}, {QStringLiteral("error"), error}});
    };
    if (body.value(QStringLiteral("user_id")).toString() != QString::number(request.userId)
        || body.value(QStringLiteral("device_id")).toString().isEmpty()) {
        refuse(QStringLiteral("参数错误"));
        return;
    }
    if (!SignMatches(request, body.value(QStringLiteral("sign")).toString())) {
        refuse(QStringLiteral("验证码签名无效"));
        return;
    }
    // A wrong answer spends the challenge: the client loads a new one.
    if (!Check(request, body.value(QStringLiteral("code")).toString())) {
        refuse(QStringLiteral("验证码错误，请重新验证"));
        return;
    }
    service.Edit([&request](FakeState &state) {
        state.Record(request.userId).profile.abnormal = false;
        return 0;
    });
    reply.SetJson({{QStringLiteral("state"), true}});
}

void FakeCaptcha::Answer(const FakeRequest &request, FakeReply &reply)
{
    // Sign requests come before the ct test below, because they need not carry ct=index.
    if (request.params.value(QStringLiteral("t")) == QLatin1String("sign")
        && request.params.value(QStringLiteral("ac")) == QLatin1String("code")) {
        IssueSign(request, reply);
        return;
    }
    if (request.params.value(QStringLiteral("ct")) != QLatin1String("index")
        || request.params.value(QStringLiteral("ac")) != QLatin1String("code")) {
        Refuse(reply, 400, QStringLiteral("请求错误"));
        return;
    }
    const QString kind = request.params.value(QStringLiteral("t"));
    QByteArray session = request.Cookies().value("PHPSESSID");
    QImage image;
    {
        // Drawing stays under the lock because the challenge in the second branch is a reference
        // into the map. The PNG is encoded after it, from the local image alone.
        QMutexLocker lock(&m_mutex);
        if (kind.isEmpty()) {
            // A session that already has a cookie keeps it, and the insert overwrites its old
            // challenge, so a session has one open challenge at most.
            if (session.isEmpty()) {
                session = NewSessionId();
                reply.SetCookie("PHPSESSID", session);
            }
            const Challenge challenge = NewChallenge();
            m_challenges.insert(session, challenge);
            m_lastAnswer = challenge.answer;
            ++m_issued;
            image = DrawPicture(challenge);
        } else if (m_challenges.contains(session)) {
            const Challenge &challenge = m_challenges[session];
            bool ok = false;
            // toInt gives 0 for a missing or malformed id as well, so ok is what tells candidate 0
            // from no candidate. An unknown kind or id leaves the image null, which becomes the
            // 404 below.
            const int id = request.params.value(QStringLiteral("id")).toInt(&ok);
            if (kind == QLatin1String("all"))
                image = DrawGrid(challenge);
            else if (kind == QLatin1String("single") && ok && id >= 0 && id < kCandidates)
                image = DrawCell(challenge.candidates[id]);
        }
    }
    if (image.isNull()) {
        Refuse(reply, 404, QStringLiteral("验证码不存在"));
        return;
    }
    reply.contentType = "image/png";
    reply.body = Png(image);
    reply.plain = true;
}

// The first shuffle picks ten different glyphs, the second four different grid ids. If the ids
// come out as 7, 2, 9, 0 and so on, the answer is "7290" and the picture shows candidates 7, 2, 9
// and 0 in that order.
FakeCaptcha::Challenge FakeCaptcha::NewChallenge() const
{
    QVector<int> pool(m_glyphs.size());
    std::iota(pool.begin(), pool.end(), 0);
    std::shuffle(pool.begin(), pool.end(), *QRandomGenerator::global());
    Challenge challenge;
    challenge.candidates = pool.mid(0, kCandidates);
    QVector<int> ids(kCandidates);
    std::iota(ids.begin(), ids.end(), 0);
    std::shuffle(ids.begin(), ids.end(), *QRandomGenerator::global());
    for (int i = 0; i < kWanted; ++i)
        challenge.answer += QString::number(ids[i]);
    return challenge;
}

QImage FakeCaptcha::DrawPicture(const Challenge &challenge) const
{
    QImage picture(144, 46, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QLinearGradient background(0, 0, 144, 46);
    background.setColorAt(0, QColor(0xf4, 0xf1, 0xe8));
    background.setColorAt(1, QColor(0xe3, 0xec, 0xf4));
    painter.fillRect(picture.rect(), background);
    for (int i = 0; i < kWanted; ++i) {
        const int glyph = challenge.candidates[challenge.answer.at(i).digitValue()];
        // Saturation from 160 to 219 and value from 90 to 149 keep the strokes dark against the
        // pale background.
        const QColor color = QColor::fromHsv(Random(360), 160 + Random(60), 90 + Random(60));
        painter.save();
        // The centres fall at x = 18, 54, 90 and 126, one in each 36-pixel slot. Moving the origin
        // there makes the turn of -15 to 15 degrees go about the character's own centre, and save
        // and restore keep one transform from adding to the next.
        painter.translate(18 + i * 36, 23);
        painter.rotate(Random(31) - 15);
        painter.drawImage(QRect(-17, -17, 34, 34), Tinted(m_glyphs[glyph], color));
        painter.restore();
    }
    for (int i = 0; i < 3; ++i) {
        painter.setPen(QPen(QColor::fromHsv(Random(360), 90, 170), 1));
        painter.drawLine(Random(144), Random(46), Random(144), Random(46));
    }
    return picture;
}

QImage FakeCaptcha::DrawGrid(const Challenge &challenge) const
{
    // The gaps come off first: (284 - 4) / 5 = 56 and (100 - 2) / 2 = 49.
    const int cellWidth = (kGridWidth - 4) / kColumns;
    const int rowHeight = (kGridHeight - 2) / 2;
    QImage grid(kGridWidth, kGridHeight, QImage::Format_ARGB32_Premultiplied);
    grid.fill(QColor(0xdc, 0xdc, 0xdc));
    QPainter painter(&grid);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int id = 0; id < kCandidates; ++id) {
        // Id 7 is column 2 of row 1, so its cell starts at (2 * 57, 1 * 51) = (114, 51).
        const QRect cell((id % kColumns) * (cellWidth + 1),
                         (id / kColumns) * (rowHeight + 2),
                         cellWidth,
                         rowHeight);
        painter.fillRect(cell, Qt::white);
        const QRect glyphBox(cell.center() - QPoint(19, 19), QSize(38, 38));
        painter.drawImage(glyphBox,
                          Tinted(m_glyphs[challenge.candidates[id]], QColor(0x33, 0x33, 0x33)));
    }
    return grid;
}

// Takes a glyph index, not a grid id; Answer does that lookup. The 38-pixel glyph box is the
// grid's, so a candidate has the same size in both pictures.
QImage FakeCaptcha::DrawCell(int glyph) const
{
    QImage cell(54, 45, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::white);
    QPainter painter(&cell);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(8, 4, 38, 38), Tinted(m_glyphs[glyph], QColor(0x33, 0x33, 0x33)));
    return cell;
}

bool FakeCaptcha::Check(const FakeRequest &request, const QString &answer)
{
    QByteArray session = request.form.value(QStringLiteral("sid")).toUtf8();
    if (session.isEmpty())
        session = request.Cookies().value("PHPSESSID");
    QMutexLocker lock(&m_mutex);
    const auto it = m_challenges.find(session);
    if (it == m_challenges.end())
        return false;
    // Compared before the erase, which invalidates the iterator. An empty answer fails but still
    // spends the challenge.
    const bool solved = !answer.isEmpty() && it->answer == answer;
    m_challenges.erase(it);
    return solved;
}

// Outlives the check that spends the challenge, and belongs to whichever session loaded a picture
// last.
QString FakeCaptcha::LastAnswer() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastAnswer;
}

int FakeCaptcha::ChallengesIssued() const
{
    QMutexLocker lock(&m_mutex);
    return m_issued;
}

// Moves each digit on by one and wraps 9 to 0, so "7290" becomes "8301" and no place keeps its
// digit.
QString FakeCaptcha::WrongAnswer(const QString &right)
{
    QString wrong;
    for (const QChar digit : right)
        wrong += QString::number((digit.digitValue() + 1) % 10);
    return wrong;
}
