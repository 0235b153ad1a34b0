#include "player/PlayKeys.h"
#include "player/SettingManager.h"
#include "testing/support/TestMain.h"

#include <QFileInfo>
#include <QSettings>

using namespace player;

class TestPlayerSettings : public QObject
{
    Q_OBJECT

private:
    SettingManager *m_settings = SettingManager::GetInstance();

    QString FilePath() { return m_settings->GetUserDataPath() + QStringLiteral("setting"); }

private slots:
    // The first reader writes the defaults, so a later start finds them in the file.
    void defaultsWrittenOnFirstRead()
    {
        QVERIFY(!QFileInfo::exists(FilePath()));
        QCOMPARE(m_settings->GetSubtitleColor(), QColor(Qt::white));
        QCOMPARE(m_settings->GetSubtitleSize(), 25);
        QSettings file(FilePath(), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("subtitle_color")).toLongLong(), 0xffffffffLL);
        QCOMPARE(file.value(QStringLiteral("subtitle_size")).toInt(), 25);
    }

    // Opaque colours are stored above the int range and still read back.
    void redRoundTrip()
    {
        m_settings->SetSubtitleColor(QColor(255, 0, 0));
        m_settings->SetSubtitleSize(31);
        QSettings file(FilePath(), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("subtitle_color")).toLongLong(), 0xffff0000LL);
        QCOMPARE(m_settings->GetSubtitleColor(), QColor(255, 0, 0));
        QCOMPARE(m_settings->GetSubtitleSize(), 31);
    }

    void logLevel_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("level");
        QTest::newRow("highest") << 5 << 5;
        QTest::newRow("above the range is ignored") << 6 << 5;
        QTest::newRow("below the range is ignored") << -1 << 5;
        QTest::newRow("off") << 0 << 0;
    }

    void logLevel()
    {
        QFETCH(int, set);
        QFETCH(int, level);
        m_settings->SetLogLevel(set);
        QCOMPARE(m_settings->GetLogLevel(), level);
    }

    void playKeysDefaultUntilSet()
    {
        QCOMPARE(m_settings->GetPlayKeyA(), QByteArray(PlayKeys::kDefaultKeyA));
        QCOMPARE(m_settings->GetPlayKeyB(), QByteArray(PlayKeys::kDefaultKeyB));
        m_settings->SetValue(QStringLiteral("play_key_b"), QStringLiteral("00112233"));
        QCOMPARE(m_settings->GetPlayKeyB(), QByteArray("00112233"));
        m_settings->SetValue(QStringLiteral("play_key_b"), QVariant());
    }

    void privateFolderIsOwnerOnly()
    {
        const QFileInfo folder(m_settings->GetPrivateFolder());
        QVERIFY(folder.isDir());
        QCOMPARE(folder.permissions() & 0x0077, QFileDevice::Permissions());
    }
};

VYN_TEST_MAIN(TestPlayerSettings)
#include "tst_playersettings.moc"
