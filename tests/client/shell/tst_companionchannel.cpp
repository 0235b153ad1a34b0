// One companion channel against a real local server: a record that arrives
// while the handler of the one before runs a nested event loop (as a
// synchronous request to the service does) is still handed on.
#include "client/shell/CompanionChannel.h"
#include "common/LockFiles.h"
#include "testing/support/TestMain.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr char kAppId[] = "vyn-channel-test";
constexpr int kRecordSize = 8;
constexpr int kWaitMs = 10000;
} // namespace

class TestCompanionChannel : public QObject
{
    Q_OBJECT

private slots:
    void recordDuringNestedLoop()
    {
        QLocalServer::removeServer(LocalServerPath(kAppId));
        QLocalServer server;
        QVERIFY(server.listen(LocalServerPath(kAppId)));
        CompanionChannel channel(kAppId, kRecordSize, nullptr);
        channel.ConnectServer();
        QVERIFY(server.waitForNewConnection(kWaitMs));
        QLocalSocket *peer = server.nextPendingConnection();
        QTRY_VERIFY_WITH_TIMEOUT(channel.isConnected(), kWaitMs);

        QList<QByteArray> received;
        connect(&channel, &CompanionChannel::readyRead, this, [&](const QByteArray &message) {
            received.append(message);
            if (received.size() != 1)
                return;
            // The second record comes in while this handler still runs.
            peer->write("second..");
            peer->flush();
            QTRY_VERIFY_WITH_TIMEOUT(peer->bytesToWrite() == 0, kWaitMs);
            QTest::qWait(50);
        });
        peer->write("first...");
        peer->flush();
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, kWaitMs);
        QCOMPARE(received[1], QByteArray("second.."));
    }
};

VYN_TEST_MAIN(TestCompanionChannel)
#include "tst_companionchannel.moc"
