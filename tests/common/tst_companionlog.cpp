/*
 * Checks when a companion program writes a log and where the file goes. The tests start
 * CompanionLog for one program, write through the shared Logger, then look at the folder and file
 * on disk. The logger and the clock source are shared by all the tests, so cleanup puts the clock
 * back and deletes the folder after each one.
 */
#include "common/Clock.h"
#include "common/CompanionLog.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
QString LogFolder()
{
    // The trailing slash matters: tests compare this with absolutePath() + '/' and append
    // "support/" to it directly.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/Vynlog/");
}

QString FileText(const QString &path)
{
    return QString::fromUtf8(TestFiles::Read(path));
}

void WriteEveryLevel()
{
    for (int level = 0; level <= 5; ++level)
        Logger::GetInstance()->Write(level, "line at %d", level);
    // A scope trace at error level; supportLevel looks for its "Probe::Scope----[Enter]" line.
    Infor trace(LOG_ERROR, "Probe::Scope");
}
} // namespace

Q_DECLARE_METATYPE(CompanionProgram)

class TestCompanionLog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        Clock::SetSourceForTest({});
        // A folder left by playerSwitch or supportLevel would make silentPrograms fail, as it
        // requires that none exists.
        QDir(LogFolder()).removeRecursively();
    }

    void silentPrograms_data()
    {
        QTest::addColumn<CompanionProgram>("program");
        QTest::newRow("music player") << CompanionProgram::Music;
        QTest::newRow("photo viewer") << CompanionProgram::Photo;
        QTest::newRow("document viewer") << CompanionProgram::DocViewer;
        QTest::newRow("player before any record") << CompanionProgram::Player;
        QTest::newRow("message client before its settings") << CompanionProgram::Support;
    }

    void silentPrograms()
    {
        QFETCH(CompanionProgram, program);
        CompanionLog::Start(program);
        WriteEveryLevel();
        QCOMPARE(Logger::Threshold(), 0);
        // The folder itself must be missing, so even an empty log file would fail the test.
        QVERIFY(!QDir(LogFolder()).exists());
    }

    void playerSwitch()
    {
        Clock::SetSourceForTest([] { return qint64(1700000000000); });
        CompanionLog::Start(CompanionProgram::Player);
        CompanionLog::SetPlayerLogSwitch(true);
        const QString name = Logger::GetInstance()->FileName();
        const QRegularExpression pattern(QStringLiteral("^\\d{4}_\\d{6}_%1_Vynplayer\\.log$")
                                             .arg(QCoreApplication::applicationPid()));
        QVERIFY2(pattern.match(QFileInfo(name).fileName()).hasMatch(), qPrintable(name));
        QCOMPARE(QFileInfo(name).absolutePath() + '/', LogFolder());
        Logger::GetInstance()->Write(LOG_DEBUG, "first record");

        // The same switch again keeps the file, even a second later.
        Clock::SetSourceForTest([] { return qint64(1700000005000); });
        CompanionLog::SetPlayerLogSwitch(true);
        QCOMPARE(Logger::GetInstance()->FileName(), name);
        QVERIFY(FileText(name).contains("first record"));

        CompanionLog::SetPlayerLogSwitch(false);
        // Written at error level, so that a missing line is due to the switch and not to a low
        // priority.
        Logger::GetInstance()->Write(LOG_ERROR, "after switching off");
        QVERIFY(!FileText(name).contains("after switching off"));
    }

    void supportLevel()
    {
        int level = 0;
        CompanionLog::Start(CompanionProgram::Support, [&level] { return level; });
        // The lambda holds level by reference, so calls made from here on return 3, although Start
        // was given a source that returned 0.
        level = 3;
        Logger::GetInstance()->Init();
        const QString name = Logger::GetInstance()->FileName();
        QCOMPARE(QFileInfo(name).absolutePath() + '/', LogFolder() + "support/");
        QVERIFY(name.endsWith(QStringLiteral("_Vyn.log")));
        WriteEveryLevel();
        const QString text = FileText(name);
        QVERIFY(!text.contains("line at 1"));
        QVERIFY(text.contains("line at 3"));
        QVERIFY(text.contains("Probe::Scope----[Enter]"));
    }
};

VYN_TEST_MAIN(TestCompanionLog)
#include "tst_companionlog.moc"
