/*
 * Writes, reads and refuses values of a registry kept in files, where the hive and key path become
 * folders and an .ini file under a root folder. SetValue returns false for what it refuses, and
 * GetValue returns an invalid QVariant for what is not there. Tests that write pass a root of
 * their own inside a temporary folder, so they share no keys and leave the user's configuration
 * alone.
 */
#include "platform/Registry.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

class TestRegistry : public QObject
{
    Q_OBJECT

private slots:
    void typedValuesRoundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("one") << QVariant(1);
        QTest::newRow("zero") << QVariant(0);
        // As an unsigned dword this is 0xFFFFFFFF, and it has to come back as the int -1, not as
        // 4294967295.
        QTest::newRow("all bits of a dword") << QVariant(-1);
        QTest::newRow("digit as text") << QVariant(QStringLiteral("1"));
        // Stored text must be told apart from a stored number: this has to come back as the
        // string, not as the int 1.
        QTest::newRow("text that looks typed") << QVariant(QStringLiteral("dword:00000001"));
        // An empty string is still a value, of string type, and must not read back like a missing
        // one.
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("program path")
            << QVariant(QStringLiteral("C:\\Program Files (x86)\\Vyn\\Vyn.exe"));
        // Outer spaces, commas, semicolons and equals signs can all carry meaning in an .ini file,
        // so they survive only if the text is quoted or escaped.
        QTest::newRow("commas, spaces and Chinese")
            << QVariant(QStringLiteral(" 上传到Vyn, a;b = c "));
    }

    // Beside another value, so a write must keep what the key already holds.
    void typedValuesRoundTrip()
    {
        QFETCH(QVariant, value);
        QTemporaryDir root;
        Registry writer(Registry::CurrentUser, QStringLiteral("Software\\Vyn\\Vyn"), root.path());
        QVERIFY(writer.SetValue(QStringLiteral("Other"), 7));
        QVERIFY(writer.SetValue(QStringLiteral("Path"), value));

        const Registry reader(
            Registry::CurrentUser, QStringLiteral("Software\\Vyn\\Vyn"), root.path());
        const QVariant read = reader.GetValue(QStringLiteral("Path"));
        // The type is compared by itself because QVariant equality can convert: an int 1 equals a
        // 64-bit 1.
        QCOMPARE(read.userType(), value.userType());
        QCOMPARE(read, value);
        QCOMPARE(reader.GetValue(QStringLiteral("Other")), QVariant(7));
    }

    void missingValues()
    {
        QTemporaryDir root;
        Registry key(Registry::CurrentUser, QStringLiteral("Software\\Vyn\\Vyn"), root.path());
        QVERIFY(!key.GetValue(QStringLiteral("Path")).isValid());
        QVERIFY(key.SetValue(QStringLiteral("Path"), QStringLiteral("/opt/vyn/Vyn")));
        // Value names are case-sensitive here, unlike in the Windows registry.
        QVERIFY(!key.GetValue(QStringLiteral("path")).isValid());
        // Hives are apart: the same path under the other hive is another key.
        const Registry machine(
            Registry::LocalMachine, QStringLiteral("Software\\Vyn\\Vyn"), root.path());
        QVERIFY(!machine.GetValue(QStringLiteral("Path")).isValid());
    }

    void refusedValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("boolean") << "Flag" << QVariant(true);
        QTest::newRow("double") << "Flag" << QVariant(1.5);
        QTest::newRow("bytes") << "Flag" << QVariant(QByteArray("1"));
        QTest::newRow("empty name") << "" << QVariant(1);
        QTest::newRow("slash in name") << "a/b" << QVariant(1);
        QTest::newRow("backslash in name") << "a\\b" << QVariant(1);
    }

    void refusedValues()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QTemporaryDir root;
        Registry key(Registry::CurrentUser, QStringLiteral("Software\\Vyn"), root.path());
        QVERIFY(!key.SetValue(name, value));
        // The refusal comes before anything is created, so not even the key's folders are left
        // behind.
        QVERIFY(QDir(root.path()).isEmpty());
    }

    void keyFile()
    {
        // Only names are asked for, so the root need not exist. The last part of the path becomes
        // the file Power.ini and the parts before it become folders.
        const Registry key(
            Registry::LocalMachine, QStringLiteral("SYSTEM\\Session Manager\\Power"), "/r");
        QVERIFY(key.IsValid());
        QCOMPARE(key.FileName(),
                 QStringLiteral("/r/HKEY_LOCAL_MACHINE/SYSTEM/Session Manager/Power.ini"));
        QCOMPARE(key.KeyName(),
                 QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\Session Manager\\Power"));
    }

    void unsafeKeyPaths_data()
    {
        QTest::addColumn<QString>("keyPath");
        QTest::newRow("empty") << "";
        QTest::newRow("parent") << "..";
        QTest::newRow("parent inside") << "Software\\..\\..\\..\\etc";
        QTest::newRow("current folder") << "Software\\.\\Vyn";
        QTest::newRow("leading separator") << "\\Software";
        QTest::newRow("trailing separator") << "Software\\";
        QTest::newRow("empty component") << "Software\\\\Vyn";
        QTest::newRow("slash climbs") << "Software/../../x";
        QTest::newRow("absolute with slash") << "/tmp/x";
        // QChar() is the null character. A QString carries it along, but a C path ends there, so
        // the name would be cut to "Soft".
        QTest::newRow("nul") << QStringLiteral("Soft") + QChar() + QStringLiteral("ware");
        // This would need a folder called Software.ini, the very name under which the key Software
        // keeps its file.
        QTest::newRow("another key's file") << "Software.ini\\Vyn";
    }

    // Nothing is read or written for such a path.
    void unsafeKeyPaths()
    {
        QFETCH(QString, keyPath);
        QTemporaryDir dir;
        // The root lies three folders deep so that a path climbing out of it still lands where the
        // search below looks. "Software\..\..\..\etc" steps up to the hive, to c and to b, and
        // would leave its file in a/b.
        const QString root = dir.filePath(QStringLiteral("a/b/c"));
        QVERIFY(QDir().mkpath(root));
        Registry key(Registry::CurrentUser, keyPath, root);
        QVERIFY(!key.IsValid());
        QVERIFY(!key.SetValue(QStringLiteral("Path"), 1));
        QVERIFY(!key.GetValue(QStringLiteral("Path")).isValid());
        QStringList files;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        QVERIFY2(files.isEmpty(), qPrintable(files.join(' ')));
    }

    void unwritableRoot()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("root"));
        // The root is a regular file, so no folder can be made below it. Unlike taking away write
        // permission, this also stops a superuser.
        QFile file(root);
        QVERIFY(file.open(QIODevice::WriteOnly));
        Registry key(Registry::CurrentUser, QStringLiteral("Software\\Vyn"), root);
        QVERIFY(!key.SetValue(QStringLiteral("Path"), 1));
    }

    void rootFromEnvironment()
    {
        qputenv("VYN_REGISTRY_ROOT", "/tmp/elsewhere");
        QCOMPARE(Registry::DefaultRoot(), QStringLiteral("/tmp/elsewhere"));
        // The variable wins while it is set, so it has to go before the fallback can be seen. The
        // slash in the check asks for a place below the configuration folder, not the folder
        // itself.
        qunsetenv("VYN_REGISTRY_ROOT");
        const QString config = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
        QVERIFY2(Registry::DefaultRoot().startsWith(config + '/'),
                 qPrintable(Registry::DefaultRoot()));
    }
};

VYN_TEST_MAIN(TestRegistry)
#include "tst_registry.moc"
