// A forced upgrade as a newcomer meets it: the demo service started with the
// demo's upgrade switch (version 2.1, forced), the built client on the test
// display on a desktop without a file manager. The client must say where the
// installer went before it ends, and a later start must show that same file
// again instead of fetching one more copy.
#include "testing/support/ClientProcess.h"
#include "testing/support/DemoService.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"
#include "testing/support/WholeProgramSuite.h"
#include "testing/support/X11Desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

using namespace X11Desktop;
using TestFiles::Read;

namespace {
const QString kNotice = QStringLiteral("^安装新版本$");
// The box's confirm button, "知道了", in the program's blue; a little darker
// under the pointer, which the last row's click may have left there.
const QColor kConfirmBlue(39, 119, 248);
// The box's bottom row, where its buttons sit.
const QRect kButtonRow(0, 150, 500, 50);
} // namespace

class TestForcedUpgrade : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;
    // PATH of the client: holds no program that opens a folder, unless a row
    // puts one there.
    QTemporaryDir m_programs;
    DemoService m_service;
    QProcess m_vyn;
    QString m_pictures = QStringLiteral(GALLERY_PICTURES);
    // The installer the first start downloaded.
    QString m_installer;

    void StartClient()
    {
        QProcessEnvironment env = m_service.ClientEnvironment(m_runtime.path());
        env.insert("PATH", m_programs.path());
        // No file manager on a session bus, no browser or desktop to open a folder with.
        for (const char *name : {"DBUS_SESSION_BUS_ADDRESS",
                                 "BROWSER",
                                 "DEFAULT_BROWSER",
                                 "XDG_CURRENT_DESKTOP",
                                 "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID",
                                 "DESKTOP_SESSION"}) {
            env.remove(QString::fromLatin1(name));
        }
        m_vyn.setProcessEnvironment(env);
        m_vyn.start(QStringLiteral(VYN_PROGRAM), {"--h=0", "--l=3"});
        QVERIFY(m_vyn.waitForStarted());
    }

    // The paths the client's log says it named to the user, in order.
    static QStringList Told()
    {
        static const QRegularExpression line(
            QStringLiteral("installer not shown, told the user: (.+)$"),
            QRegularExpression::MultilineOption);
        QStringList told;
        auto matches = line.globalMatch(ClientProcess::LogText());
        while (matches.hasNext())
            told.append(matches.next().captured(1).trimmed());
        return told;
    }

    int InstallerRequests() const
    {
        return m_service.Answered().filter(QStringLiteral("/client/Vyn-setup.exe")).size();
    }

    // Waits for the box while the client still runs, saves its picture when
    // named, acknowledges it with its button and waits for the client's end.
    void AcknowledgeTheNotice(const QString &picture = QString())
    {
        const WId notice = WaitForWindow(kNotice);
        QVERIFY2(
            notice != 0,
            qPrintable(QStringLiteral("no box; the client %1; windows:\n%2")
                           .arg(m_vyn.state() == QProcess::NotRunning ? QStringLiteral("had ended")
                                                                      : QStringLiteral("runs"),
                                ShownWindows())));
        QCOMPARE(m_vyn.state(), QProcess::Running);
        if (!picture.isEmpty())
            QVERIFY(Save(notice, m_pictures, picture));
        // Other suites' windows share the display, all centred as this one.
        QVERIFY(XDo({"windowraise", QString::number(notice)}));
        // Mapped before its first paint: the button shows once painted.
        QPoint button;
        QTRY_VERIFY2_WITH_TIMEOUT(
            !(button = FindColour(Grab(notice), kButtonRow, kConfirmBlue, 25)).isNull(),
            "the box shows no confirm button",
            kWaitMs);
        // Still there: the program waits for the user.
        QVERIFY(!m_vyn.waitForFinished(300));
        QVERIFY(Click(notice, button + QPoint(4, 4)));
        QVERIFY(m_vyn.waitForFinished(kWaitMs));
        QCOMPARE(m_vyn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_vyn.exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        // The switch ./scripts/run-demo passes for VYN_DEMO_UPGRADE=2.1 VYN_DEMO_UPGRADE_TYPE=2.
        if (!WholeProgramSuite::Start(m_runtime,
                                      &m_service,
                                      QStringLiteral(FAKE_SERVICE_PROGRAM),
                                      {"--upgrade-version", "2.1", "--upgrade-type", "2"}))
            return;
        QVERIFY(m_programs.isValid());
    }

    void cleanup()
    {
        if (m_vyn.state() != QProcess::NotRunning) {
            m_vyn.kill();
            m_vyn.waitForFinished(5000);
        }
    }

    void aBoxNamesTheInstallerBeforeTheEnd()
    {
        StartClient();
        AcknowledgeTheNotice(QStringLiteral("vyn_installer_notice.png"));
        const QStringList told = Told();
        QCOMPARE(told.size(), 1);
        m_installer = told.first();
        QCOMPARE(QFileInfo(m_installer).fileName(), QStringLiteral("Vyn-setup.exe"));
        QVERIFY(!Read(m_installer).isEmpty());
        QCOMPARE(InstallerRequests(), 1);
    }

    void aSecondStartFetchesNothing()
    {
        QVERIFY2(!m_installer.isEmpty(), "the first start downloaded nothing");
        StartClient();
        AcknowledgeTheNotice();
        QCOMPARE(Told(), (QStringList{m_installer, m_installer}));
        QCOMPARE(InstallerRequests(), 1);
        QCOMPARE(QDir(QFileInfo(m_installer).path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("Vyn-setup.exe")});
    }

    // The user's own file under that name: fetched anew beside it, never shown
    // as the installer, never written over.
    void aChangedFileIsNeitherTakenNorOverwritten()
    {
        QVERIFY2(!m_installer.isEmpty(), "the first start downloaded nothing");
        const QByteArray usersOwn(Read(m_installer).size(), 'u');
        QFile file(m_installer);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(usersOwn), qint64(usersOwn.size()));
        file.close();
        StartClient();
        AcknowledgeTheNotice();
        const QString fetched = QFileInfo(m_installer).path() + QStringLiteral("/Vyn-setup(1).exe");
        QCOMPARE(Told().last(), fetched);
        QCOMPARE(InstallerRequests(), 2);
        QCOMPARE(Read(m_installer), usersOwn);
        QVERIFY(!Read(fetched).isEmpty());
    }

    // Where a program opens the folder, that is all: no box, and the client ends.
    void aDesktopThatOpensTheFolderGetsNoBox()
    {
        const QString opened = m_runtime.filePath(QStringLiteral("opened"));
        const QString opener = m_programs.filePath(QStringLiteral("xdg-open"));
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(opened).toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const int told = Told().size();
        StartClient();
        QVERIFY(m_vyn.waitForFinished(kWaitMs));
        QFile::remove(opener);
        QCOMPARE(m_vyn.exitCode(), 0);
        QCOMPARE(Told().size(), told);
        // The opener runs detached and may write after the client has ended.
        QTRY_COMPARE_WITH_TIMEOUT(Read(opened).trimmed(),
                                  QUrl::fromLocalFile(QFileInfo(m_installer).path()).toEncoded(),
                                  kWaitMs);
    }
};

VYN_TEST_MAIN(TestForcedUpgrade)
#include "tst_forcedupgrade.moc"
