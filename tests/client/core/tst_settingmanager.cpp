/*
 * Checks SettingManager through its settings file: values go in by setters or by a separate
 * QSettings object and come back by getters or by that raw view, so clamping, stored form and
 * persistence are seen from outside. A second SettingManager within a test stands for the next
 * start of the program. The file is deleted before each test and data row, but the DataCenter
 * login, the message handler and a folder put in the file's place outlast a test, so the tests
 * that touch them restore them. Further tests cover owner-only permissions, writes from a second
 * thread, paths and observer calls.
 */
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/SettingManagerObserver.h"
#include "testing/support/OrdinaryUser.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace {
// Keeps the keys in the order they were told, repeats included, so one comparison shows both which
// changes were announced and how often.
class RecordingObserver : public SettingManagerObserver
{
public:
    void OnSettingChanged(QString key) override { keys.append(key); }
    QStringList keys;
};
} // namespace

class TestSettingManager : public QObject
{
    Q_OBJECT

private:
    static QStringList s_messages;

    // qInstallMessageHandler takes a plain function pointer, so this has to be static and can
    // reach only static data. It does not pass messages on, so nothing is printed while it is
    // installed.
    static void Capture(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        s_messages.append(message);
    }

    // Has to name the same file as SettingManager, or the raw reads and writes would work on
    // another one. The name has no extension; the format is given by each QSettings that opens it.
    static QString SettingsFile()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
               + QStringLiteral("/User Data/setting");
    }

    // Writes a raw value as another program (or an older version) would.
    static void WriteRaw(const QString &key, const QVariant &value)
    {
        // QSettings writes its pending changes when it is destroyed, so the value is in the file
        // by the time this function returns.
        QSettings raw(SettingsFile(), QSettings::IniFormat);
        raw.setValue(key, value);
    }

private slots:
    // Qt Test calls this before each test function and each data row. A missing file is no error
    // here, and a symbolic link is deleted without its target, but a folder at this path would
    // stay.
    void init() { QFile::remove(SettingsFile()); }

    void freshInstallDefaults()
    {
        SettingManager settings;
        QCOMPARE(settings.GetDownloadSpeed(), qint64(0));
        QCOMPARE(settings.GetUploadSpeed(), qint64(0));
        QCOMPARE(settings.GetDownloadTasks(), 5);
        QCOMPARE(settings.GetUploadTasks(), 5);
        QVERIFY(settings.GetNotifyDownload());
        QVERIFY(settings.GetNotifyUpdate());
        QVERIFY(!settings.GetUseLastDownloadPath());
        QVERIFY(!settings.GetConfirmBeforeDownload());
        QVERIFY(!settings.GetAutoShutdown());
        QVERIFY(settings.GetAwayModeBlockSleep());
        QCOMPARE(settings.GetUploadFilter(),
                 QStringList({".DS_Store", "Thumbs.db", "Desktop.ini"}));
        QVERIFY(settings.GetLoginInfo().isEmpty());
        QCOMPARE(settings.GetEnvironment(), 0);
        QCOMPARE(settings.GetLogLevel(), 0);
        // The folder has to exist once its path has been returned, not merely be named; the
        // download folder below is held to the same.
        QVERIFY(QDir(settings.GetUserDataPath()).exists());

        const QString download = settings.GetDownloadPath(false);
        QVERIFY(download.endsWith(QStringLiteral("/Vyndownload/")));
        QVERIFY(QDir(download).exists());
    }

    // Out-of-range numbers are treated in two ways. A speed under 1024 becomes 0 and one over
    // 26214400 (25 * 1024 * 1024) becomes that cap, while a task count outside the range becomes
    // 5, whether it was too low, too high or no number.
    void storedValuesAreNormalised_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("speed below 1 KiB") << "download_speed" << QVariant(500) << QVariant(0LL);
        QTest::newRow("negative speed") << "download_speed" << QVariant(-7) << QVariant(0LL);
        QTest::newRow("speed above cap")
            << "download_speed" << QVariant(26214401) << QVariant(26214400LL);
        QTest::newRow("speed kept") << "download_speed" << QVariant(2048) << QVariant(2048LL);
        QTest::newRow("tasks 0") << "download_tasks" << QVariant(0) << QVariant(5);
        QTest::newRow("tasks 6") << "download_tasks" << QVariant(6) << QVariant(5);
        QTest::newRow("tasks text") << "download_tasks" << QVariant("abc") << QVariant(5);
        QTest::newRow("tasks 3") << "upload_tasks" << QVariant(3) << QVariant(3);
        // For the switches only 1 reads as true. "yes" gives false although notify_update is true
        // when nothing is stored, so an unknown text does not fall back to the default.
        QTest::newRow("notify 0") << "notify_update" << QVariant("0") << QVariant(false);
        QTest::newRow("notify yes") << "notify_update" << QVariant("yes") << QVariant(false);
        QTest::newRow("notify 1") << "notify_download" << QVariant("1") << QVariant(true);
        QTest::newRow("awaymode 0") << "awaymode_blocksleep" << QVariant(0) << QVariant(false);
        QTest::newRow("auto shutdown 2") << "auto_shutdown" << QVariant(2) << QVariant(false);
        QTest::newRow("auto shutdown 1") << "auto_shutdown" << QVariant(1) << QVariant(true);
    }

    void storedValuesAreNormalised()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        // The value has to be in the file before the manager is made, as it would be at a start of
        // the program.
        WriteRaw(key, stored);
        SettingManager settings;
        QVariant actual;
        if (key == QLatin1String("download_speed"))
            actual = settings.GetDownloadSpeed();
        else if (key == QLatin1String("download_tasks"))
            actual = settings.GetDownloadTasks();
        else if (key == QLatin1String("upload_tasks"))
            actual = settings.GetUploadTasks();
        else if (key == QLatin1String("notify_update"))
            actual = settings.GetNotifyUpdate();
        else if (key == QLatin1String("notify_download"))
            actual = settings.GetNotifyDownload();
        else if (key == QLatin1String("awaymode_blocksleep"))
            actual = settings.GetAwayModeBlockSleep();
        else if (key == QLatin1String("auto_shutdown"))
            actual = settings.GetAutoShutdown();
        QCOMPARE(actual, expected);
    }

    // The setters apply the limits too: 30000000 is stored as 26214400 and 9 tasks as 5. The
    // switches are set to the opposite of their defaults, so a value that was never saved cannot
    // pass.
    void settersClampAndPersist()
    {
        {
            // The inner block destroys this manager before the next one is made, so what the
            // second one returns has to come from storage.
            SettingManager settings;
            settings.SetDownloadSpeed(30000000);
            settings.SetDownloadTasks(9);
            settings.SetUploadTasks(2);
            settings.SetNotifyUpdate(false);
            settings.SetConfirmBeforeDownload(true);
            settings.SetLoginTime(1700000000);
            settings.SetLastSelectedCid(QStringLiteral("42"));
            settings.SetValue(QStringLiteral("login_sign"), QStringLiteral("material"));
        }
        SettingManager later;
        QCOMPARE(later.GetDownloadSpeed(), qint64(26214400));
        QCOMPARE(later.GetDownloadTasks(), 5);
        QCOMPARE(later.GetUploadTasks(), 2);
        QVERIFY(!later.GetNotifyUpdate());
        QVERIFY(later.GetConfirmBeforeDownload());
        QCOMPARE(later.GetLoginTime(), qint64(1700000000));
        QCOMPARE(later.GetLastSelectedCid(), QStringLiteral("42"));
        QCOMPARE(later.GetValue(QStringLiteral("login_sign"), false).toString(),
                 QStringLiteral("material"));

        QSettings raw(SettingsFile(), QSettings::IniFormat);
        // Switches are stored as 0 and 1, not as true and false, which matches the reading side,
        // where only 1 counts as true.
        QCOMPARE(raw.value("notify_update").toString(), QStringLiteral("0"));
        QCOMPARE(raw.value("confirm_before_download").toInt(), 1);
    }

    // A block thread writes (the upload signature's suffix) while the window's
    // thread, which opened the file, turns its event loop and reads: every
    // value lands. Under the thread checks the file's object must not also be
    // saved from the window's loop behind the writers' back.
    void workerWritesBesideTheWindowThread()
    {
        SettingManager settings;
        // This first read makes the window's thread the one that opens the file, before the worker
        // exists.
        settings.GetDownloadTasks();
        std::atomic<bool> done{false};
        std::thread worker([&settings, &done] {
            // The 600 writes go round ten keys, so each key is overwritten 60 times and a lost
            // late write leaves an older number behind.
            for (int i = 0; i < 600; ++i)
                settings.SetValue(QStringLiteral("worker_%1").arg(i % 10), i);
            done = true;
        });
        // Events and reads go on for as long as the worker writes, so both threads use the same
        // manager at once. The flag is atomic because the two threads share it without a lock.
        while (!done) {
            QCoreApplication::processEvents();
            settings.GetValue(QStringLiteral("worker_0"), false);
        }
        // The worker holds references to locals of this function, so it has to end before they go.
        // No check that could return early stands between its start and this join.
        worker.join();
        QCoreApplication::processEvents();
        QSettings raw(SettingsFile(), QSettings::IniFormat);
        // The last round runs from i = 590 to 599, so worker_0 ends as 590 and worker_9 as 599.
        for (int k = 0; k < 10; ++k)
            QCOMPARE(raw.value(QStringLiteral("worker_%1").arg(k)).toInt(), 590 + k);
    }

    void settingsFileIsOwnerOnly()
    {
        SettingManager settings;
        settings.SetLoginInfo(QStringLiteral("secret-cookie"));
        // The file was deleted before the test, so this is the mode it gets when the manager
        // creates it anew.
        const auto permissions = QFile(SettingsFile()).permissions();
        QVERIFY(permissions & QFile::ReadOwner);
        QVERIFY(!(permissions
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
    }

    // The user's own settings file left at mode 000 is put right: the saved
    // sign-in is read and later choices are kept.
    void ownSettingsFileAtMode000IsPutRight()
    {
        // As root every mode reads: the refused permission is the ordinary user's.
        if (!OrdinaryUser::IsChild()) {
            if (!OrdinaryUser::Available())
                QSKIP("Only root can run the test as an ordinary user.");
            // The outer run only starts the row again as an ordinary user and takes over its
            // result; the steps below run in that child.
            QVERIFY(OrdinaryUser::RunRow());
            return;
        }
        // Written while the file can still be opened; after the next line its mode would refuse
        // it.
        WriteRaw(QStringLiteral("login_info"), QStringLiteral("saved-sign-in"));
        QVERIFY(QFile::setPermissions(SettingsFile(), QFileDevice::Permissions()));
        SettingManager settings;
        QCOMPARE(settings.GetLoginInfo(), QStringLiteral("saved-sign-in"));
        settings.SetLoginTime(1234567);
        // The mask 0x7077 keeps the owner, group and other digits and leaves out the 0x0700 one,
        // where Qt reports the current user's own rights. What remains has to be exactly read and
        // write for the owner.
        QCOMPARE(QFile::permissions(SettingsFile()) & QFileDevice::Permissions(0x7077),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(QSettings(SettingsFile(), QSettings::IniFormat).value("login_time").toLongLong(),
                 qint64(1234567));
    }

    // The per-user folder holds the transfer stores: owner-only, even when
    // an earlier version made it open to others.
    void userFolderIsOwnerOnly()
    {
        SettingManager settings;
        // The user folder is named after the id held by the DataCenter singleton, so a login has
        // to be set before the path is asked for.
        DataCenter::GetInstance()->SetLoginInfo({}, QStringLiteral("4242"), 0);
        const QString path = settings.GetUserPath();
        QVERIFY(path.endsWith(QLatin1String("/4242")));
        QVERIFY(QFile::setPermissions(
            path, QFile::permissions(path) | QFile::ReadOther | QFile::ExeOther));
        // The folder already exists and is now open to others, so this second call has to narrow
        // it again, not only set the mode when creating it.
        QCOMPARE(settings.GetUserPath(), path);
        const auto permissions = QFile(path).permissions();
        QVERIFY(permissions & QFile::ExeOwner);
        QVERIFY(!(permissions
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther
                     | QFile::ExeGroup | QFile::ExeOther)));
        // The singleton outlives this test; without this, later tests would run with user 4242
        // logged in.
        DataCenter::GetInstance()->SetLoginInfo({}, QString(), 0);
    }

    // Whatever stands at the settings path: a link is not followed to make
    // its target private, and a write that cannot happen is told once,
    // without the value.
    void oddSettingsPath_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a symbolic link to a file elsewhere") << true;
        QTest::newRow("a folder") << false;
    }

    void oddSettingsPath()
    {
        QFETCH(bool, link);
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("shared.ini"));
        // Neither the link nor mkdir() makes missing parents, and no SettingManager has been made
        // yet in this row to create the folder.
        QVERIFY(QDir().mkpath(QFileInfo(SettingsFile()).path()));
        if (link) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            // Readable by group and others on purpose: if the manager tightened the mode through
            // the link, the check on the target below would see that bit gone.
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                        | QFile::ReadOther));
            QVERIFY(QFile::link(target, SettingsFile()));
        } else {
            QVERIFY(QDir().mkdir(SettingsFile()));
        }
        // The list is static, so messages from an earlier row would otherwise be counted here.
        s_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(Capture);
        {
            // The block ends before the handler is put back, so messages from the manager's
            // destruction are captured too.
            SettingManager settings;
            settings.SetLoginTime(1234567);
            settings.SetLoginInfo(QStringLiteral("secret-cookie"));
        }
        // Restored before the first check, because a failing check returns at once and would leave
        // the capturing handler in place for the rest of the run.
        qInstallMessageHandler(previous);
        const QStringList failures = s_messages.filter(QStringLiteral("settings write failed"));
        if (link) {
            QVERIFY(QFileInfo(SettingsFile()).isSymLink());
            QVERIFY(QFile::permissions(target) & QFile::ReadOther);
            // The write still goes through the link: the value lands in the target while the link
            // and the target's mode stay as they were.
            QCOMPARE(QSettings(target, QSettings::IniFormat).value("login_time").toLongLong(),
                     qint64(1234567));
            QCOMPARE(failures, QStringList());
            QVERIFY(QFile::remove(SettingsFile()));
            return;
        }
        QVERIFY(QFileInfo(SettingsFile()).isDir());
        // Two setters failed but only one message is expected. It names login_time, the first key
        // written, and the second failure adds none.
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().contains(QStringLiteral("login_time")),
                 qPrintable(failures.first()));
        QVERIFY(!failures.first().contains(QStringLiteral("1234567")));
        QVERIFY(!s_messages.join('\n').contains(QStringLiteral("secret-cookie")));
        // init() removes files only, so a folder left here would stand in the way of the tests
        // that follow.
        QVERIFY(QDir(SettingsFile()).removeRecursively());
    }

    // The flags are a sum of bits: 1 for environment 1, 2 for HTTPS, 4 for encoded requests and 8
    // for a log level above 0. The second row gives 1 + 4 + 8 = 13, and the defaults give 2 + 4 =
    // 6.
    void flags_data()
    {
        QTest::addColumn<int>("environment");
        QTest::addColumn<bool>("https");
        QTest::addColumn<bool>("encode");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("flags");
        QTest::newRow("defaults") << 0 << true << true << 0 << 6;
        QTest::newRow("test env, plain, encoded, logging") << 1 << false << true << 3 << 13;
        QTest::newRow("env 2 counts as production") << 2 << false << false << 0 << 0;
        QTest::newRow("everything") << 1 << true << true << 5 << 15;
    }

    void flags()
    {
        QFETCH(int, environment);
        QFETCH(bool, https);
        QFETCH(bool, encode);
        QFETCH(int, level);
        QFETCH(int, flags);
        SettingManager settings;
        settings.SetEnvironment(environment);
        settings.SetUseHttps(https);
        settings.SetEncodeRequests(encode);
        settings.SetLogLevel(level);
        QCOMPARE(settings.GetFlags(), flags);
    }

    // Unlike speeds and task counts, these values are not pulled into range: a bad one leaves the
    // earlier value alone. The earlier values 1 and 2 differ from the default 0, so a reset to the
    // default would show as well.
    void outOfRangeSwitchesAreIgnored()
    {
        SettingManager settings;
        settings.SetEnvironment(1);
        settings.SetLogLevel(2);
        settings.SetEnvironment(3);
        settings.SetEnvironment(-1);
        settings.SetLogLevel(6);
        QCOMPARE(settings.GetEnvironment(), 1);
        QCOMPARE(settings.GetLogLevel(), 2);
    }

    void folders()
    {
        SettingManager settings;
        const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QCOMPARE(settings.GetUserDataPath(), base + QStringLiteral("/User Data/"));
        QCOMPARE(settings.GetAccountFilePath(), base + QStringLiteral("/User Data/user"));
        // The environment changes the name of the account file only, within the same folder, so
        // accounts of environment 1 are kept apart from the others.
        settings.SetEnvironment(1);
        QCOMPARE(settings.GetAccountFilePath(), base + QStringLiteral("/User Data/user_rc"));
        const QString logs = settings.GetLogPath();
        QVERIFY(logs.endsWith(QStringLiteral("/Vynlog/")));
        QVERIFY(QDir(logs).exists());
        QVERIFY(settings.GetThumbPath().endsWith(QStringLiteral("/thumb_small/")));
    }

    // An id becomes a file name, so only letters, digits, _ and - are accepted. Anything else, the
    // empty id included, gives an empty path that callers have to check for.
    void thumbFile_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("named");
        QTest::newRow("digits") << QStringLiteral("2716543210987") << true;
        QTest::newRow("letters, _ and -") << QStringLiteral("fA_9-x") << true;
        QTest::newRow("parent folder") << QStringLiteral("..") << false;
        QTest::newRow("climbs out") << QStringLiteral("../../settings") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        QTest::newRow("braced placeholder") << QStringLiteral("{1b4e28ba}") << false;
        // Guards the end of the check: in a regular expression, $ also matches before a final line
        // break, so a pattern ending in it would let this id through.
        QTest::newRow("line break") << QStringLiteral("12\n") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void thumbFile()
    {
        QFETCH(QString, id);
        QFETCH(bool, named);
        SettingManager settings;
        const QString file = settings.GetThumbFile(id);
        QCOMPARE(file.isEmpty(), !named);
        if (named)
            QCOMPARE(file, settings.GetThumbPath() + id);
    }

    void lastDownloadPathFallsBack()
    {
        QTemporaryDir chosen;
        QTemporaryDir last;
        {
            SettingManager settings;
            settings.SetDownloadPath(chosen.path());
            settings.SetUseLastDownloadPath(true);
            settings.SetLastDownloadPath(last.path());
            QCOMPARE(settings.GetDownloadPath(true), last.path() + '/');
        }
        // Deletes the remembered folder between the two managers, so its stored path now points
        // nowhere and the chosen folder has to be used even when the last one is asked for.
        last.remove();
        SettingManager later;
        QCOMPARE(later.GetDownloadPath(true), chosen.path() + '/');
        QCOMPARE(later.GetDownloadPath(false), chosen.path() + '/');
    }

    void observersAreNotifiedOfChangesOnly()
    {
        SettingManager settings;
        RecordingObserver observer;
        settings.AddObserver(&observer);
        // Adding the same observer twice must not double its calls, or each key would appear twice
        // in the list below.
        settings.AddObserver(&observer);
        settings.SetAutoShutdown(true);
        settings.SetAutoShutdown(true);
        // Sets the list it already has, which is no change, so only the next call may add
        // upload_filter.
        settings.SetUploadFilter(settings.GetUploadFilter());
        settings.SetUploadFilter({QStringLiteral("*.tmp")});
        QCOMPARE(observer.keys, QStringList({"auto_shutdown", "upload_filter"}));

        // One removal is enough after the two additions. The observer is declared after the
        // manager and so is destroyed first; taking it out here leaves no pointer to it behind.
        settings.RemoveObserver(&observer);
        settings.SetAutoShutdown(false);
        QCOMPARE(observer.keys.size(), 2);

        SettingManager later;
        QCOMPARE(later.GetUploadFilter(), QStringList({"*.tmp"}));
    }

    // The result has three values: 1 for on, -1 for off and 0 for no known text. The match is
    // exact, so the off text in lower case gives 0.
    void logSwitch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::newRow("on") << "QBRKPGWNCSDV" << 1;
        QTest::newRow("off") << "KXQ" << -1;
        QTest::newRow("case matters") << "kxq" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void logSwitch()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        SettingManager settings;
        // The manager has used the switch before the outside write, so an answer remembered from
        // this point would be 0 and fail the first two rows.
        settings.ClearLogSwitch();
        WriteRaw(QStringLiteral("XXX_YYY"), text); // edited by hand while running
        QCOMPARE(settings.GetLogSwitch(), result);
        // Clearing has to undo a text the manager did not write itself.
        settings.ClearLogSwitch();
        QCOMPARE(settings.GetLogSwitch(), 0);
    }
};

QStringList TestSettingManager::s_messages;

VYN_TEST_MAIN(TestSettingManager)
#include "tst_settingmanager.moc"
