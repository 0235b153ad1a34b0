/*
 * Runs switch lists, upload path text and forwarded messages through the command line code and
 * compares what lands in a SettingManager or in the DataCenter's pending upload list. That list is
 * one object shared by the whole process, so the tests that read it clear it first. The result of
 * parsing, or of applying a forwarded message, tells whether an exit was asked for.
 */
#include "client/core/CommandLine.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "testing/support/TestMain.h"

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void switches_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("environment");
        QTest::addColumn<bool>("https");
        QTest::addColumn<bool>("encode");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("exit");
        // Nothing given leaves the defaults: environment 0, https and encoding on, log level 0.
        QTest::newRow("none") << QStringList() << 0 << true << true << 0 << false;
        QTest::newRow("log and test env")
            << QStringList{"--l=3", "--e=1"} << 1 << true << true << 3 << false;
        QTest::newRow("plain and unencoded")
            << QStringList{"--h=0", "--n=0"} << 0 << false << false << 0 << false;
        // A value must be a single character: --e=10 is dropped whole rather than read as 1.
        QTest::newRow("two digits ignored")
            << QStringList{"--e=10", "--l="} << 0 << true << true << 0 << false;
        // Unlike a dropped value, x counts as 0 and so turns https off.
        QTest::newRow("non-digit reads 0")
            << QStringList{"--h=x", "--l=5"} << 0 << false << true << 5 << false;
        QTest::newRow("out of range ignored")
            << QStringList{"--l=9", "--e=3"} << 0 << true << true << 0 << false;
        // The --l=4 after the exit is not applied, so the level stays 0.
        QTest::newRow("exit stops parsing")
            << QStringList{"--exit", "--l=4"} << 0 << true << true << 0 << true;
    }

    void switches()
    {
        QFETCH(QStringList, args);
        QFETCH(int, environment);
        QFETCH(bool, https);
        QFETCH(bool, encode);
        QFETCH(int, level);
        QFETCH(bool, exit);
        SettingManager settings;
        QCOMPARE(ParseCommandLine(args, &settings), exit);
        QCOMPARE(settings.GetEnvironment(), environment);
        QCOMPARE(settings.GetUseHttps(), https);
        QCOMPARE(settings.GetEncodeRequests(), encode);
        QCOMPARE(settings.GetLogLevel(), level);
    }

    void uploadPaths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paths");
        const QString folder = TestHome::Path();
        QTest::newRow("backslashes and blanks") << "C:\\A B\\x.txt|" << QStringList{"C:/A B/x.txt"};
        // Only a path found on disk as a folder gains the slash; the missing one beside it stays
        // as written.
        QTest::newRow("existing folder gains slash")
            << folder + "|" + folder + "/missing" << QStringList{folder + "/", folder + "/missing"};
        QTest::newRow("empty pieces dropped") << "||/a||/b|" << QStringList{"/a", "/b"};
        QTest::newRow("nothing") << "" << QStringList();
    }

    void uploadPaths()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, paths);
        QCOMPARE(NormaliseUploadPaths(text), paths);
    }

    void uploadTaskJoinsPendingList()
    {
        DataCenter::GetInstance()->ClearUploadArgs();
        SettingManager settings;
        // The path /x/a.txt comes twice, in separate switches, and is listed once, at its first
        // place.
        QVERIFY(!ParseCommandLine(
            {"--l=2", "--upload_task=/x/a.txt|/x/b.txt", "--upload_task=/x/a.txt"}, &settings));
        QCOMPARE(*DataCenter::GetInstance()->GetUploadArgs(),
                 QStringList({"/x/a.txt", "/x/b.txt"}));
        QCOMPARE(settings.GetLogLevel(), 2);
    }

    // While the login window is up, later starts' uploads wait in the list.
    void forwardedToLoginWindow_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("exits");
        QTest::addColumn<QStringList>("pending");
        // A blank splits the message only where a switch follows, so /a b/x.txt stays one path.
        QTest::newRow("upload with blanks after a switch")
            << "--l=3 --upload_task=/a b/x.txt|/c" << false << QStringList{"/a b/x.txt", "/c"};
        QTest::newRow("two uploads, then a switch")
            << "--upload_task=/a b.txt --upload_task=/d e.txt --l=3" << false
            << QStringList{"/a b.txt", "/d e.txt"};
        // A message written as a JSON array keeps its arguments whole, so the --exit inside the
        // path is no switch.
        QTest::newRow("whole arguments")
            << "[\"--upload_task=/x --exit y\"]" << false << QStringList{"/x --exit y"};
        // The exit comes first, so /z is not added to the list.
        QTest::newRow("exit") << "--l=3 --exit --upload_task=/z" << true << QStringList();
    }

    void forwardedToLoginWindow()
    {
        QFETCH(QString, message);
        QFETCH(bool, exits);
        QFETCH(QStringList, pending);
        DataCenter::GetInstance()->ClearUploadArgs();
        QCOMPARE(ApplyForwardedMessage(message), exits);
        QCOMPARE(*DataCenter::GetInstance()->GetUploadArgs(), pending);
    }
};

VYN_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
