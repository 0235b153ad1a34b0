/*
 * Runs the real install script against a throwaway home, checks the desktop files and registry
 * value it leaves, launches the installed entry and then uninstalls. The launch covers the whole
 * chain: gio starts the entry's command, and the stub at the end records the file it was given.
 * The steps build on one another, since the launch needs the installed entry and registry value,
 * and the removal check needs files to remove. Both rows run the same steps with a different data
 * folder.
 */
#include "RecordingStub.h"
#include "platform/Registry.h"
#include "shellext/CUploadToVynMenu.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// exitCode stays -1 if the program did not start, ran over the time limit or crashed, so a check
// for 0 covers these cases too.
struct Run
{
    int exitCode = -1;
    QString errors;
};

Run RunProgram(const QString &program,
               const QStringList &args,
               const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    // If the wait times out, the QProcess destructor kills the program, so none outlives this
    // call.
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    Run run;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Every "Name=" line of a desktop file, in all its groups.
QStringList Names(const QString &fileName)
{
    QFile file(fileName);
    QStringList names;
    if (!file.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The match includes the "=", so translated keys such as "Name[zh_CN]=" are not collected;
        // 5 is the length of "Name=".
        if (line.startsWith("Name="))
            names.append(QString::fromUtf8(line.mid(5)));
    }
    return names;
}
} // namespace

class TestInstallUploadMenu : public QObject
{
    Q_OBJECT

private slots:
    void installsAndRemoves_data()
    {
        QTest::addColumn<QString>("dataHome"); // below the home; empty: not set
        QTest::newRow("default data folder") << QString();
        QTest::newRow("XDG_DATA_HOME") << QStringLiteral("xdg data");
    }

    // The build sits in a folder with a blank and a "$", its client being a
    // stub: choosing the installed entry must reach the stub with the file.
    void installsAndRemoves()
    {
        QFETCH(QString, dataHome);
        // Declared before the stub so that it is destroyed after it: the stub's destructor still
        // needs the pipe inside this folder.
        QTemporaryDir home;
        RecordingStub stub(home.path());
        QVERIFY(stub.IsValid());
        const QString build = home.filePath(QStringLiteral("my build $x"));
        QVERIFY(QDir().mkpath(build + "/bin"));
        for (const QString &program :
             {QStringLiteral(VYN_UPLOAD_PROGRAM), QStringLiteral(VYN_REG_PROGRAM)})
            QVERIFY(QFile::link(program, build + "/bin/" + QFileInfo(program).fileName()));
        // The link gives the stub the client's name and place in the build, while its record still
        // lands in the stub's own folder.
        QVERIFY(QFile::link(stub.Program(), build + "/bin/Vyn"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tester's own settings must not reach the script or the programs it installs. With
        // these variables gone, paths fall back to places below the temporary HOME, where the
        // checks look for them.
        env.insert("HOME", home.path());
        env.remove("XDG_DATA_HOME");
        env.remove("XDG_CONFIG_HOME");
        env.remove("VYN_REGISTRY_ROOT");
        env.insert("VYN_BUILD_DIR", build);
        // The default must match the XDG rule: without XDG_DATA_HOME, data lives in .local/share
        // below the home.
        const QString data
            = dataHome.isEmpty() ? home.filePath(".local/share") : home.filePath(dataHome);
        if (!dataHome.isEmpty())
            env.insert("XDG_DATA_HOME", data);
        const QString entry = data + "/applications/vyn-upload.desktop";
        const QString serviceMenu = data + "/kio/servicemenus/vyn-upload.desktop";

        Run run = RunProgram(QStringLiteral(INSTALL_SCRIPT), {}, env);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        for (const QString &file : {entry, serviceMenu}) {
            run = RunProgram(QStringLiteral("desktop-file-validate"), {file});
            QVERIFY2(run.exitCode == 0, qPrintable(file + ": " + run.errors));
            for (const QString &name : Names(file))
                QCOMPARE(name, CUploadToVynMenu::MenuText());
        }
        QCOMPARE(Names(serviceMenu).size(), 2); // the entry and its action
        // KDE runs a service menu from the user's data folder only if the file is executable.
        QVERIFY(QFileInfo(serviceMenu).isExecutable());
        const Registry key(Registry::CurrentUser,
                           QStringLiteral("Software\\Vyn\\Vyn"),
                           home.filePath(".config/Vyn/registry"));
        // The stored path is the link inside the build folder, not the stub it points to.
        QCOMPARE(key.GetValue(QStringLiteral("Path")).toString(), build + "/bin/Vyn");

        const QString chosen = home.filePath(QStringLiteral("a b.txt"));
        QVERIFY(QFile(chosen).open(QIODevice::WriteOnly));
        // The same environment goes to gio, so the command it launches finds the registry written
        // by the install step.
        run = RunProgram(QStringLiteral("gio"), {"launch", entry, chosen}, env);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // gio may return before the stub has run, so the record has to be waited for.
        QTRY_VERIFY_WITH_TIMEOUT(stub.Recorded(), 20000);
        // One argument with its blank intact shows that neither the entry nor the programs behind
        // it split the path.
        QCOMPARE(stub.Arguments(), QStringList{"--upload_task=" + chosen});

        // Others' files in the same folders stay, and so do the folders.
        QVERIFY(QFile(data + "/applications/other.desktop").open(QIODevice::WriteOnly));
        QVERIFY(QFile(data + "/kio/servicemenus/other.desktop").open(QIODevice::WriteOnly));
        // The neighbours created just before make the folders non-empty, so the listings below
        // show both that our files went and that nothing else did.
        run = RunProgram(QStringLiteral(INSTALL_SCRIPT), {"--remove"}, env);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY(!QFile::exists(entry));
        QVERIFY(!QFile::exists(serviceMenu));
        QCOMPARE(QDir(data + "/applications").entryList(QDir::Files), QStringList{"other.desktop"});
        QCOMPARE(QDir(data + "/kio/servicemenus").entryList(QDir::Files),
                 QStringList{"other.desktop"});
    }
};

VYN_TEST_MAIN(TestInstallUploadMenu)
#include "tst_installuploadmenu.moc"
