/*
 * Runs the built vyn-upload as a separate process and watches what it starts. Most of the work is
 * done against a stub: the registry value is pointed at it, vyn-upload runs to its end, and the
 * stub's files show what was passed and whether it is still waiting. The last test puts the real
 * client in that place and reads its log. Registry, runtime folder and files live in one temporary
 * folder shared by the tests, so a test that depends on the client's path sets it first.
 */
#include "RecordingStub.h"
#include "platform/Registry.h"
#include "testing/support/ClientProcess.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {
const QString kOption = QStringLiteral("--upload_task=");

// Replaces the value left by an earlier row or test; the same root must reach vyn-upload through
// VYN_REGISTRY_ROOT.
bool SetProgramPath(const QString &registryRoot, const QString &program)
{
    return Registry(Registry::CurrentUser, QStringLiteral("Software\\Vyn\\Vyn"), registryRoot)
        .SetValue(QStringLiteral("Path"), program);
}

bool MakeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}
} // namespace

class TestVynUpload : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir; // registry, runtime folder and the files to upload
    QString m_files;

    QString RegistryRoot() const { return m_dir.filePath(QStringLiteral("registry")); }
    QString Runtime() const { return m_dir.filePath(QStringLiteral("runtime")); }

    QProcessEnvironment Environment() const
    {
        // Every process of a test gets the same runtime folder, which is where the client's lock
        // is looked for; with different ones, a later start could not find the running client. The
        // offscreen platform lets the client run without a display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", TestHome::Path());
        env.insert("VYN_REGISTRY_ROOT", RegistryRoot());
        env.insert("TMPDIR", Runtime());
        env.insert("XDG_RUNTIME_DIR", Runtime());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    // Runs vyn-upload to its end; its exit code, or -1 when it did not end.
    int RunUpload(const QStringList &args, QString *errors = nullptr) const
    {
        QProcess upload;
        upload.setProcessEnvironment(Environment());
        // Lets tests pass names relative to m_files, as a user in that folder would.
        upload.setWorkingDirectory(m_files);
        upload.start(QStringLiteral(VYN_UPLOAD_PROGRAM), args);
        // On this path errors is left untouched, and the QProcess destructor kills a process that
        // is still running.
        if (!upload.waitForFinished(30000) || upload.exitStatus() != QProcess::NormalExit)
            return -1;
        if (errors)
            *errors = QString::fromUtf8(upload.readAllStandardError());
        return upload.exitCode();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to be set here, since the _data slots build their rows from m_files and Qt Test runs
        // them after initTestCase.
        m_files = m_dir.filePath(QStringLiteral("my files"));
        QVERIFY(QDir().mkpath(m_files + QStringLiteral("/sub dir")));
        QVERIFY(QDir().mkpath(Runtime()));
        // XDG_RUNTIME_DIR must belong to the user alone; Qt warns about other permissions.
        QFile::setPermissions(Runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const char *name : {"a a.txt", "b b.txt", "p|q.txt"})
            QVERIFY(MakeFile(m_files + QLatin1Char('/') + QLatin1String(name)));
    }

    void startsClientDetached_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("exitCode");
        const QString a = m_files + QStringLiteral("/a a.txt");
        const QString b = m_files + QStringLiteral("/b b.txt");
        QTest::newRow("last selected first")
            << QStringList{a, b} << QStringList{kOption + b + '|' + a} << 0;
        QTest::newRow("relative path made full")
            << QStringList{"b b.txt"} << QStringList{kOption + b} << 0;
        // A path with "|" in it is dropped with exit code 1, yet the client still starts with the
        // remaining one.
        QTest::newRow("separator left out")
            << QStringList{m_files + "/p|q.txt", a} << QStringList{kOption + a} << 1;
        // With nothing selected the client is still started, only without arguments.
        QTest::newRow("nothing selected") << QStringList() << QStringList() << 0;
    }

    // The stub still waits when vyn-upload has ended, and ends once released:
    // vyn-upload neither waited for it nor took it down on its way out.
    void startsClientDetached()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        QFETCH(int, exitCode);
        // The folder must outlive the stub, whose destructor opens the pipe in it.
        QTemporaryDir folder;
        RecordingStub stub(folder.path());
        QVERIFY(stub.IsValid());
        QVERIFY(SetProgramPath(RegistryRoot(), stub.Program()));

        QString errors;
        QCOMPARE(RunUpload(args, &errors), exitCode);
        // Needed before reading the arguments: they are empty both for a stub that has not run and
        // for one started without any.
        QTRY_VERIFY_WITH_TIMEOUT(stub.Recorded(), 20000);
        QCOMPARE(stub.Arguments(), expected);
        QVERIFY(!stub.Finished());
        // Succeeds only while the script holds its pipe open, so it also proves that the stub is
        // still alive.
        QVERIFY(stub.Release());
        QTRY_VERIFY_WITH_TIMEOUT(stub.Finished(), 20000);
        // The message and a non-zero exit code must come together: neither may appear alone.
        QCOMPARE(errors.contains(QStringLiteral("left out")), exitCode != 0);
    }

    void withoutPathStartsNothing()
    {
        // A fresh registry stands in for the shared one, where earlier rows have left a path.
        // RunUpload() cannot be used, as it is tied to the shared root.
        QTemporaryDir registry;
        QProcess upload;
        QProcessEnvironment env = Environment();
        env.insert("VYN_REGISTRY_ROOT", registry.path());
        upload.setProcessEnvironment(env);
        upload.start(QStringLiteral(VYN_UPLOAD_PROGRAM), {m_files + "/a a.txt"});
        QVERIFY(upload.waitForFinished(30000));
        QCOMPARE(upload.exitStatus(), QProcess::NormalExit);
        // Having no client to start is not an error for vyn-upload.
        QCOMPARE(upload.exitCode(), 0);
        QVERIFY(!upload.readAllStandardError().contains("startDetached"));
    }

    // Through the real client: a later start hands the paths, blanks and all,
    // to the running instance, which queues each once.
    void runningClientQueuesPathsOnce()
    {
        QVERIFY(SetProgramPath(RegistryRoot(), QStringLiteral(VYN_PROGRAM)));
        QProcess client;
        client.setProcessEnvironment(Environment());
        client.start(QStringLiteral(VYN_PROGRAM), {QStringLiteral("--l=3")});
        QVERIFY(client.waitForStarted());
        // The client must hold its lock before the uploads begin; otherwise the client started by
        // vyn-upload could become the first instance itself.
        QTRY_VERIFY_WITH_TIMEOUT(ClientProcess::LockHeldBy(Runtime(), client), 20000);

        // Split at blanks, the three would arrive as one path.
        const QStringList paths{"a a.txt", "b b.txt", "sub dir"};
        QCOMPARE(RunUpload(paths), 0);
        QTRY_VERIFY_WITH_TIMEOUT(ClientProcess::LogText().contains("onAppMsg 3 upload paths added"),
                                 20000);
        // The same three paths again must add none, as they are already queued.
        QCOMPARE(RunUpload(paths), 0);
        QTRY_VERIFY_WITH_TIMEOUT(ClientProcess::LogText().contains("onAppMsg 0 upload paths added"),
                                 20000);

        // Run in the same environment, this start reaches the running client and asks it to quit.
        // Both processes have to end, and the client's own exit code shows that it was not killed.
        QProcess exit;
        exit.setProcessEnvironment(Environment());
        exit.start(QStringLiteral(VYN_PROGRAM), {QStringLiteral("--exit")});
        QVERIFY(exit.waitForFinished(20000));
        QVERIFY(client.waitForFinished(20000));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);
    }
};

VYN_TEST_MAIN(TestVynUpload)
#include "tst_vynupload.moc"
