#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <deque>
#include <vector>

class FakeService;

// The passport host's signing keys: issues key blobs made the way the signing
// library reads them and checks the "signVyn" of signed requests. Every
// client keeps the key it was issued, so a signature made with any key still
// kept is good: two clients on one fake do not retire each other's key.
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
    std::deque<std::vector<unsigned char>> m_materials; // newest first
    quint32 m_seed = 1;
    int m_issued = 0;
};
