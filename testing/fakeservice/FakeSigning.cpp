/*
 * Issues signing keys over a login route and checks signatures against those still kept. IssueKey
 * builds key material, sends it out packed as a blob and keeps the plain material, from which
 * Check later loads each key and signs the data again to compare. A mutex guards the kept
 * materials, the seed and the counter.
 */
#include "FakeSigning.h"

#include "FakeService.h"
#include "signing/KeyBlobBuilder.h"
#include "signing/SigningKey.h"

#include <QJsonObject>
#include <QMutexLocker>
#include <QRandomGenerator>

namespace {
constexpr unsigned kSourceBlocks = 4;
constexpr std::size_t kMaterialLength = 4096;
// Two source and two parity shares, out of order, as the service mixes them.
const std::vector<unsigned> kShares = {5, 1, 7, 2};
// Far more clients than a test or a demo runs; the oldest key goes first.
constexpr std::size_t kKeptKeys = 64;
} // namespace

void FakeSigning::AddRoutes(FakeService &service)
{
    service.AddRoute(
        "POST",
        "passport",
        "/app/1.0/windows/1.0/login/getSign",
        [this](const FakeRequest &, FakeReply &reply) {
            reply.SetJson({{"state", 1}, {"data", QJsonObject{{"sign", IssueKey()}}}});
        },
        FakeService::Access::Open);
}

QString FakeSigning::IssueKey()
{
    QMutexLocker lock(&m_mutex);
    auto *random = QRandomGenerator::global();
    Md4::State state;
    for (auto &word : state)
        word = random->generate();
    // The seed moves on twice per key, so the first key uses 1 and 2, the next 3 and 4. The random
    // state makes keys differ between runs although the seed starts at 1 again.
    const auto header = KeyBlobBuilder::MakeHeader(state, random->generate() | 1u, 7, m_seed++);
    const auto material = KeyBlobBuilder::MakeMaterial(header, kMaterialLength, m_seed++);
    const auto blob = KeyBlobBuilder::MakeBlob(material, kSourceBlocks, kShares);
    m_materials.emplace_front(material.begin(), material.end());
    if (m_materials.size() > kKeptKeys)
        m_materials.pop_back();
    ++m_issued;
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(blob.data()), int(blob.size())).toBase64());
}

bool FakeSigning::Check(const QByteArray &data, const QString &signature) const
{
    QMutexLocker lock(&m_mutex);
    for (const std::vector<unsigned char> &material : m_materials) {
        SigningKey key;
        if (!key.Load(material.data(), material.size()) || !key.HasKey())
            continue;
        const SigningKey::Signature expected = key.Sign(data.constData(), std::size_t(data.size()));
        const QByteArray hex
            = QByteArray(reinterpret_cast<const char *>(expected.data()), int(expected.size()))
                  .toHex();
        // The expected hex is in lower case, so a signature in capitals does not match.
        if (signature.toLatin1() == hex)
            return true;
    }
    return false;
}

// Counts every key ever issued, including those dropped since.
int FakeSigning::KeysIssued() const
{
    QMutexLocker lock(&m_mutex);
    return m_issued;
}
