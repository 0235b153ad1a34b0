#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <vector>

class FakeService;

// The passport host's signing keys: issues key blobs made the way the signing
// library reads them and checks the "signVyn" of signed requests against the
// key it issued last.
class FakeSigning
{
public:
    // POST passport /app/1.0/windows/1.0/login/getSign.
    void AddRoutes(FakeService &service);

    // A new key as the service sends it: the blob in standard Base64.
    QString IssueKey();
    bool Check(const QByteArray &data, const QString &signature) const;
    int KeysIssued() const;

private:
    mutable QMutex m_mutex;
    std::vector<unsigned char> m_material;
    quint32 m_seed = 1;
    int m_issued = 0;
};
