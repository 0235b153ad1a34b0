/*
 * Reads a codec configuration through one settings object, changes the seed, then reads again
 * through a second object, so a change seen there must have been stored by the first.
 */
#include "client/core/CodecConfig.h"
#include "client/core/SettingManager.h"
#include "platform/ecVyn/ecVyn.h"
#include "testing/support/TestMain.h"

// The codec's key and seed are settings whose defaults land in the file.
class TestCodecConfig : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAreWrittenAndChangesRead()
    {
        {
            SettingManager settings;
            const StringEncryptConfig config = CodecConfig(&settings);
            QCOMPARE(config.servicePublicKey, QStringLiteral(ECVYN_DEFAULT_SERVICE_KEY));
            QCOMPARE(config.messageKeySeed, QStringLiteral("&*$$^&~%dKWQZ*&^~"));
            QCOMPARE(config.libraryFolder, settings.GetAppPath());
            // The seed holds a %d, which must come back as written, not filled in.
            settings.SetValue(QStringLiteral("msg_key_seed"), QStringLiteral("seed%d"));
        }
        SettingManager reopened;
        QCOMPARE(reopened.GetValue(QStringLiteral("ec_service_key"), true).toString(),
                 QStringLiteral(ECVYN_DEFAULT_SERVICE_KEY));
        QCOMPARE(CodecConfig(&reopened).messageKeySeed, QStringLiteral("seed%d"));
    }
};

VYN_TEST_MAIN(TestCodecConfig)
#include "tst_codecconfig.moc"
