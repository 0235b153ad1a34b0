/*
 * Runs the program at SETAWAYMODE_PATH as a separate process and checks its exit code, its output
 * and what it leaves in the registry files. The tests work in temporary folders of their own,
 * handed over in VYN_REGISTRY_ROOT, so no run sees the values of another test. RunTool starts the
 * process and collects an Outcome; PowerValue then reads the stored value back through the
 * Registry class with the same root.
 */
#include "platform/Registry.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {
const QString kPowerKey = QStringLiteral("SYSTEM\\ControlSet001\\Control\\Session Manager\\Power");
const QString kValueName = QStringLiteral("AwaymodeEnabled");

struct Outcome
{
    // Stays -1 when the tool did not start, crashed or ran out of time, so a comparison with 0 or
    // 1 fails in those cases.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
} // namespace

class TestSetAwayMode : public QObject
{
    Q_OBJECT

private:
    static Outcome RunTool(const QString &root, const QStringList &arguments)
    {
        QProcess process;
        // Starts from the full system environment and sets one variable, because
        // setProcessEnvironment replaces everything the child would inherit, such as library
        // paths.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VYN_REGISTRY_ROOT"), root);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(SETAWAYMODE_PATH), arguments);
        Outcome outcome;
        // waitForFinished is false after 30 seconds and also when the process could not start. A
        // crash counts as finished, so exitStatus has to be asked as well.
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return outcome;
        outcome.exitCode = process.exitCode();
        outcome.out = process.readAllStandardOutput();
        outcome.err = process.readAllStandardError();
        return outcome;
    }

    static QVariant PowerValue(const QString &root)
    {
        // A new Registry object per call, so the answer cannot come from one that was created
        // before the tool ran.
        return Registry(Registry::LocalMachine, kPowerKey, root).GetValue(kValueName);
    }

private slots:
    void argument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // When this is false the tool must write nothing, and the row's value is only a filler
        // that the test does not look at.
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("value");
        const QString on = QStringLiteral("enableAwayMode=1");
        QTest::newRow("one turns on") << QStringList{on} << true << 1;
        QTest::newRow("zero turns off") << QStringList{"enableAwayMode=0"} << true << 0;
        QTest::newRow("empty value turns off") << QStringList{"enableAwayMode="} << true << 0;
        QTest::newRow("yes turns off") << QStringList{"enableAwayMode=yes"} << true << 0;
        // The text after the equals sign has to be exactly "1". Parsing it as a number would turn
        // this row on, and looking only at its first character would do so for "11" below.
        QTest::newRow("01 turns off") << QStringList{"enableAwayMode=01"} << true << 0;
        QTest::newRow("11 turns off") << QStringList{"enableAwayMode=11"} << true << 0;
        QTest::newRow("1 and a space turns off") << QStringList{"enableAwayMode=1 "} << true << 0;
        QTest::newRow("inside a longer argument") << QStringList{"--enableAwayMode=1"} << true << 1;
        // What follows the first occurrence is "enableAwayMode=1", which is not "1", so the result
        // is 0. Searching from the end would give 1.
        QTest::newRow("first occurrence counts")
            << QStringList{"enableAwayMode=enableAwayMode=1"} << true << 0;
        QTest::newRow("later arguments ignored")
            << QStringList{on, "enableAwayMode=0"} << true << 1;
        QTest::newRow("no argument") << QStringList{} << false << 0;
        QTest::newRow("other letter case") << QStringList{"enableawaymode=1"} << false << 0;
        QTest::newRow("shorter than the text") << QStringList{"Mode=1"} << false << 0;
        QTest::newRow("text only in the second argument")
            << QStringList{"--quiet", on} << false << 0;
    }

    void argument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, written);
        QFETCH(int, value);
        QTemporaryDir root;
        const Outcome outcome = RunTool(root.path(), arguments);
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(outcome.out, QByteArray());
        QCOMPARE(outcome.err, QByteArray());
        if (!written) {
            // Not even an empty key file or a parent folder may be created when there is nothing
            // to write.
            QVERIFY(QDir(root.path()).isEmpty());
            return;
        }
        const QVariant stored = PowerValue(root.path());
        // The type is checked first because a missing value also converts to 0 and would pass the
        // rows that turn off.
        QCOMPARE(stored.userType(), int(QMetaType::Int));
        QCOMPARE(stored.toInt(), value);
    }

    void offReplacesOn()
    {
        QTemporaryDir root;
        QCOMPARE(RunTool(root.path(), {"enableAwayMode=1"}).exitCode, 0);
        QCOMPARE(PowerValue(root.path()), QVariant(1));
        // Uses the same root as the first run, so the tool meets a key file that already holds 1
        // and has to replace the value.
        QCOMPARE(RunTool(root.path(), {"enableAwayMode=0"}).exitCode, 0);
        QCOMPARE(PowerValue(root.path()), QVariant(0));
    }

    void failedWrite_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // The key's path below the root: the hive name, the parts of kPowerKey as folders, and the
        // last part as an .ini file.
        const QString keyFile = QStringLiteral(
            "HKEY_LOCAL_MACHINE/SYSTEM/ControlSet001/Control/Session Manager/Power.ini");
        QTest::newRow("root is a file") << QString() << QStringList{"enableAwayMode=1"} << 1;
        QTest::newRow("key file is a folder") << keyFile << QStringList{"enableAwayMode=0"} << 1;
        // The root is blocked as in the first row, but this argument asks for no write, so the
        // tool must not notice and exits with 0.
        QTest::newRow("nothing asked") << QString() << QStringList{"other"} << 0;
    }

    // A write that cannot happen says so; a run that writes nothing stays silent.
    void failedWrite()
    {
        QFETCH(QString, blocked);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        QString root = dir.filePath(QStringLiteral("root"));
        // A plain file in place of the root lets no folder be made below it, and a folder in place
        // of the key file cannot be opened for writing. Both also stop a superuser, whom
        // permission bits would not.
        if (blocked.isEmpty()) {
            QFile file(root);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir(root).mkpath(blocked));
        }
        const Outcome outcome = RunTool(root, arguments);
        QCOMPARE(outcome.exitCode, exitCode);
        QCOMPARE(outcome.out, QByteArray());
        if (exitCode == 0) {
            QCOMPARE(outcome.err, QByteArray());
            return;
        }
        // Exactly one complete line: a single newline, and it is the last character.
        QVERIFY2(outcome.err.endsWith('\n') && outcome.err.count('\n') == 1,
                 outcome.err.constData());
        QVERIFY(outcome.err.contains("AwaymodeEnabled"));
    }

    // The key file may hold other values; one that does not parse would be
    // rewritten without what could not be read.
    void existingKeyFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("well formed: other values kept")
            << QByteArray("[General]\nOther=sz:kept\nAwaymodeEnabled=dword:00000000\n") << 0;
        QTest::newRow("a section that never closes: untouched")
            << QByteArray("[General\nOther=sz:kept\n") << 1;
    }

    void existingKeyFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, exitCode);
        QTemporaryDir root;
        // The Registry class names the file, so the content lands where the tool looks for it.
        const QString fileName
            = Registry(Registry::LocalMachine, kPowerKey, root.path()).FileName();
        QVERIFY(QDir().mkpath(QFileInfo(fileName).path()));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes the buffered content to disk before the tool reads it, and lets the same
        // QFile be opened again afterwards.
        file.close();

        const Outcome outcome = RunTool(root.path(), {"enableAwayMode=1"});
        QCOMPARE(outcome.exitCode, exitCode);
        QCOMPARE(outcome.out, QByteArray());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        if (exitCode == 0) {
            QCOMPARE(outcome.err, QByteArray());
            QCOMPARE(PowerValue(root.path()), QVariant(1));
            // The value comes back as "kept" without the "sz:" in front, which only marks its type
            // in the file.
            QCOMPARE(Registry(Registry::LocalMachine, kPowerKey, root.path()).GetValue("Other"),
                     QVariant(QStringLiteral("kept")));
            return;
        }
        // Compared byte for byte: a refused write must leave even the unreadable part as it was.
        QCOMPARE(after, content);
        QCOMPARE(outcome.err.count('\n'), 1);
        QVERIFY(outcome.err.endsWith('\n'));
    }
};

VYN_TEST_MAIN(TestSetAwayMode)
#include "tst_setawaymode.moc"
