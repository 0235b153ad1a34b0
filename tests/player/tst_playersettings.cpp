/*
 * Checks SettingManager through its getters and setters and through what it leaves on disk, the
 * setting file and the private folder. The manager is a singleton, so values carry over from case
 * to case and the order of the cases matters. The folder cases put something in the folder's
 * place, ask for the folder and compare the file status before and after.
 */
#include "player/PlayKeys.h"
#include "player/SettingManager.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace player;

namespace {
// Must differ from the id running the test. The row that uses it runs only as root, whose id is 0.
constexpr uid_t kNobody = 65534;

// Uses lstat, so a link is described itself and not the folder it points to. The mode starts with
// all bits set, which S_ISDIR does not take for a folder, so a missing path cannot pass for one.
struct stat StatusOf(const QString &path)
{
    struct stat status = {};
    status.st_mode = mode_t(-1);
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}
} // namespace

class TestPlayerSettings : public QObject
{
    Q_OBJECT

private:
    SettingManager *m_settings = SettingManager::GetInstance();

    // The name is appended without a separator, so the user data path has to end with a slash.
    QString FilePath() { return m_settings->GetUserDataPath() + QStringLiteral("setting"); }

private slots:
    // The first reader writes the defaults, so a later start finds them in the file.
    void defaultsWrittenOnFirstRead()
    {
        // Holds only while nothing has read a setting yet, so this case must stay the first; Qt
        // Test runs the slots in the order they are declared.
        QVERIFY(!QFileInfo::exists(FilePath()));
        QCOMPARE(m_settings->GetSubtitleColor(), QColor(Qt::white));
        QCOMPARE(m_settings->GetSubtitleSize(), 25);
        QSettings file(FilePath(), QSettings::IniFormat);
        // Opaque white is 0xffffffff, or 4294967295, above the largest int of 2147483647; toInt
        // would fail and give 0.
        QCOMPARE(file.value(QStringLiteral("subtitle_color")).toLongLong(), 0xffffffffLL);
        QCOMPARE(file.value(QStringLiteral("subtitle_size")).toInt(), 25);
    }

    // Opaque colours are stored above the int range and still read back.
    void redRoundTrip()
    {
        m_settings->SetSubtitleColor(QColor(255, 0, 0));
        m_settings->SetSubtitleSize(31);
        QSettings file(FilePath(), QSettings::IniFormat);
        // Alpha comes first: ff for opaque, then ff, 00, 00 for red, green and blue.
        QCOMPARE(file.value(QStringLiteral("subtitle_color")).toLongLong(), 0xffff0000LL);
        QCOMPARE(m_settings->GetSubtitleColor(), QColor(255, 0, 0));
        QCOMPARE(m_settings->GetSubtitleSize(), 31);
    }

    // The rows build on each other: the first sets 5, the next two are refused and must leave that
    // 5, and the last shows that 0 is still accepted.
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
        // Takes the key out again, so that the singleton does not carry it into what runs later.
        m_settings->SetValue(QStringLiteral("play_key_b"), QVariant());
    }

    void privateFolderIsOwnerOnly()
    {
        const QFileInfo folder(m_settings->GetPrivateFolder());
        QVERIFY(folder.isDir());
        // In Qt's permission flags the last two hex digits are the group's and the others' rights,
        // so 0x0077 covers read, write and execute of both.
        QCOMPARE(folder.permissions() & 0x0077, QFileDevice::Permissions());
    }

    // Only a folder of ours is the private folder: a link or another user's
    // folder standing at its place is left as it is and no folder is given,
    // so nothing of the player's is written there.
    void privateFolderOnlyOfOurs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("given");
        QTest::newRow("nothing there: made") << "none" << true;
        QTest::newRow("our folder open to others: closed") << "open" << true;
        QTest::newRow("a link to a folder") << "link" << false;
        QTest::newRow("another user's folder") << "foreign" << false;
    }

    void privateFolderOnlyOfOurs()
    {
        QFETCH(QString, kind);
        QFETCH(bool, given);
        if (kind == QLatin1String("foreign") && ::geteuid() != 0)
            QSKIP("only root gives a folder to another user");
        // Kept without a trailing slash: with one, lstat would follow a link to its folder.
        const QString place = m_settings->GetUserDataPath() + QStringLiteral("private");
        // The link has to go first, or the recursive removal would work on the folder behind it.
        // On a real folder this call just fails and the next one clears it.
        QFile::remove(place);
        QDir(place).removeRecursively();
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QByteArray target = QFile::encodeName(elsewhere.path());
        // A temporary folder starts as 0700. Widening it to 0755 makes a tightening through the
        // link visible in the check near the end.
        QCOMPARE(::chmod(target.constData(), 0755), 0);
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere.path(), place));
        } else if (kind != QLatin1String("none")) {
            QVERIFY(QDir().mkdir(place));
            // Set explicitly because the mode mkdir gives depends on the umask.
            QCOMPARE(::chmod(QFile::encodeName(place).constData(), 0755), 0);
            if (kind == QLatin1String("foreign"))
                QCOMPARE(::lchown(QFile::encodeName(place).constData(), kNobody, kNobody), 0);
        }
        const struct stat before = StatusOf(place);

        const QString folder = m_settings->GetPrivateFolder();
        const struct stat after = StatusOf(place);
        if (given) {
            QCOMPARE(folder, place + QLatin1Char('/'));
            QVERIFY(S_ISDIR(after.st_mode));
            QCOMPARE(after.st_uid, ::geteuid());
            QCOMPARE(after.st_mode & 07777, mode_t(0700));
        } else {
            QVERIFY(folder.isEmpty());
            // The mode includes the file type, so this also shows that a link is still a link.
            QCOMPARE(after.st_mode, before.st_mode);
            QCOMPARE(after.st_uid, before.st_uid);
        }
        QCOMPARE(StatusOf(elsewhere.path()).st_mode & 07777, mode_t(0755));
        // A failed check returns before this point, which is why the case also clears the place at
        // its start.
        QFile::remove(place);
        QDir(place).removeRecursively();
    }
};

VYN_TEST_MAIN(TestPlayerSettings)
#include "tst_playersettings.moc"
