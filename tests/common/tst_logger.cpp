#include "common/Clock.h"
#include "common/Infor.h"
#include "common/LogOutput.h"
#include "common/LogQuiet.h"
#include "common/Logger.h"
#include "testing/support/LogFolderFault.h"
#include "testing/support/OrdinaryUser.h"
#include "testing/support/RowChild.h"
#include "testing/support/TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <thread>

namespace {
// A write that hangs fails its row when the row's child has not ended by then.
constexpr int kWatchdogMs = 30000;
const char kFolderVariable[] = "VYN_TEST_LOG_FOLDER";
} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir *m_dir = nullptr;
    int m_level = 0;

    void Start(int level)
    {
        delete m_dir;
        m_dir = new QTemporaryDir;
        StartIn(m_dir->path() + QStringLiteral("/Vynlog/"), level);
    }

    void StartIn(const QString &folder, int level)
    {
        m_level = level;
        LoggerConfig config;
        config.folder = [folder] {
            return folder;
        };
        config.level = [this] {
            return m_level;
        };
        Logger::GetInstance()->Configure(config);
        Logger::GetInstance()->Init();
    }

    QStringList FileLines() const
    {
        QFile file(Logger::GetInstance()->FileName());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    static QString Message(const QString &line)
    {
        // "[tid]yyyy-MM-dd hh:mm:ss.zzz  message"
        const int at = line.indexOf(QStringLiteral("  "));
        return at < 0 ? QString() : line.mid(at + 2);
    }

    // Runs the row in a child, with the fault planted in a folder of its own:
    // as the ordinary user where the fault is another user's folder, with a
    // temporary folder of hers, which the runner's may not be.
    void RunFaultRow(LogFolderFault::Fault fault)
    {
        const bool ordinary = LogFolderFault::NeedsOrdinaryUser(fault);
        if (ordinary && !OrdinaryUser::Available())
            QSKIP("only root can start the row as the ordinary user");
        QTemporaryDir base(OrdinaryUser::TempPath() + QStringLiteral("/vyn-row-XXXXXX"));
        QVERIFY(base.isValid());
        QVERIFY(
            QFile::setPermissions(base.path(), QFile::permissions(base.path()) | QFile::ExeOther));
        const QString folder = base.filePath(QStringLiteral("Documents/Vynlog/"));
        QVERIFY(LogFolderFault::Plant(folder, fault));
        QProcessEnvironment extra;
        extra.insert(QString::fromLatin1(kFolderVariable), folder);
        if (ordinary) {
            const QString temporary = base.filePath(QStringLiteral("tmp"));
            QVERIFY(QDir().mkpath(temporary) && OrdinaryUser::Give(temporary));
            extra.insert(QStringLiteral("TMPDIR"), temporary);
            QVERIFY(OrdinaryUser::RunRow(extra, kWatchdogMs));
        } else {
            QVERIFY(RowChild::Run(extra, kWatchdogMs));
        }
    }

    // In the row's child, with Qt's messages routed into the log: a write to
    // a file that never opened would warn, and the warning come back to the
    // lock its own write holds. The file log stays off, the next Init with a
    // healthy folder writes again.
    void CheckFileLogOffIn(const QString &folder)
    {
        LogOutput::RouteQtMessages();
        StartIn(folder, 1);
        Logger::GetInstance()->Write(LOG_INFO, "lost line");
        Logger::GetInstance()->Flush();
        QVERIFY(!QFileInfo(Logger::GetInstance()->FileName()).isFile());

        Start(1);
        Logger::GetInstance()->Write(LOG_INFO, "kept line");
        const QStringList lines = FileLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("1!!!"));
        QCOMPARE(Message(lines[1]), QStringLiteral("kept line"));
    }

private slots:
    void cleanup()
    {
        Clock::SetSourceForTest({});
        Start(0);
    }

    void threshold_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("written");
        QTest::newRow("off writes nothing") << 0 << LOG_ERROR << false;
        QTest::newRow("1 writes debug") << 1 << LOG_DEBUG << true;
        QTest::newRow("3 drops debug") << 3 << LOG_DEBUG << false;
        QTest::newRow("3 writes info") << 3 << LOG_INFO << true;
        QTest::newRow("4 drops info") << 4 << LOG_INFO << false;
        QTest::newRow("4 writes error") << 4 << LOG_ERROR << true;
        QTest::newRow("5 drops error") << 5 << LOG_ERROR << false;
    }

    void threshold()
    {
        QFETCH(int, threshold);
        QFETCH(int, level);
        QFETCH(bool, written);
        Start(threshold);
        Logger::GetInstance()->Write(level, "probe %d", 42);
        const QStringList lines = FileLines();
        QCOMPARE(lines.join('\n').contains(QStringLiteral("probe 42")), written);
        QCOMPARE(Logger::Threshold(), threshold);
    }

    void fileNameAndFolder()
    {
        Start(1);
        const QFileInfo info(Logger::GetInstance()->FileName());
        QCOMPARE(info.absolutePath(), QDir(m_dir->path() + "/Vynlog").absolutePath());
        const QRegularExpression pattern(
            QStringLiteral("^\\d{4}_\\d{6}_%1_Vyn\\.log$").arg(QCoreApplication::applicationPid()));
        QVERIFY2(pattern.match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
    }

    // Log lines tell what the user did and where: like the settings, the
    // folder and its files are the user's alone.
    void folderAndFileAreOwnerOnly()
    {
        Start(1);
        Logger::GetInstance()->Write(LOG_INFO, "line");
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                | QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileInfo folder(m_dir->path() + QStringLiteral("/Vynlog"));
        QVERIFY(folder.isDir());
        QCOMPARE(folder.permissions() & others, QFileDevice::Permissions());
        const QFileInfo file(Logger::GetInstance()->FileName());
        QVERIFY(file.size() > 0);
        QCOMPARE(file.permissions() & others, QFileDevice::Permissions());
    }

    void headerAndLineFormat()
    {
        Start(1);
        Logger::GetInstance()->Write(LOG_INFO, "first %s", "line");
        Logger::GetInstance()->Write(LOG_INFO, "second");
        const QStringList lines = FileLines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("1!!!"));
        const QRegularExpression format(QStringLiteral(
            "^\\[\\d{5,}\\]\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  first line$"));
        QVERIFY2(format.match(lines[1]).hasMatch(), qPrintable(lines[1]));
        QCOMPARE(Message(lines[2]), QStringLiteral("second"));
    }

    void dayOldFileIsReplaced()
    {
        qint64 now = QDateTime(QDate(2026, 3, 15), QTime(14, 22, 33)).toMSecsSinceEpoch();
        Clock::SetSourceForTest([&now] { return now; });
        Start(1);
        const QString name = Logger::GetInstance()->FileName();
        Logger::GetInstance()->Write(LOG_INFO, "old");
        now += 86400 * 1000LL; // exactly a day: kept
        Logger::GetInstance()->Write(LOG_INFO, "kept");
        now += 1000;
        Logger::GetInstance()->Write(LOG_INFO, "fresh");
        Logger::GetInstance()->Write(LOG_INFO, "next");
        QCOMPARE(Logger::GetInstance()->FileName(), name);
        const QStringList lines = FileLines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(Message(lines[0]), QStringLiteral("fresh"));
        QCOMPARE(lines[1], QStringLiteral("2!!!"));
        QCOMPARE(Message(lines[2]), QStringLiteral("next"));
    }

    void clockSetBackKeepsFile()
    {
        qint64 now = QDateTime(QDate(2026, 3, 15), QTime(14, 0)).toMSecsSinceEpoch();
        Clock::SetSourceForTest([&now] { return now; });
        Start(1);
        Logger::GetInstance()->Write(LOG_INFO, "before");
        now -= 3 * 86400 * 1000LL;
        Logger::GetInstance()->Write(LOG_INFO, "after");
        QCOMPARE(FileLines().size(), 3);
    }

    void longMessageIsCut()
    {
        Start(1);
        const QByteArray text(3000, 'x');
        Logger::GetInstance()->Write(LOG_INFO, "%s", text.constData());
        const QStringList lines = FileLines();
        QCOMPARE(Message(lines.value(1)).size(), 2047);
    }

    void scopeTracer()
    {
        Start(1);
        {
            Infor trace(LOG_DEBUG, "CDemo_CDemo::Run", "(%d)", 7);
        }
        const QStringList lines = FileLines();
        QCOMPARE(Message(lines.value(1)), QStringLiteral("CDemo_CDemo::Run(7)----[Enter]"));
        QCOMPARE(Message(lines.value(2)), QStringLiteral("CDemo_CDemo::Run(7)----[Leave]"));
    }

    // A quiet thread's lines are dropped, other threads' kept; a line made
    // heard inside it is written, and the thread is heard again after it.
    void quietThreadDropsOnlyItsOwnLines()
    {
        Start(1);
        Logger *log = Logger::GetInstance();
        {
            const LogQuiet quiet;
            log->Write(LOG_ERROR, "dropped");
            std::thread other([log] { log->Write(LOG_INFO, "other thread"); });
            other.join();
            {
                const LogQuiet heard(false);
                log->Write(LOG_ERROR, "heard inside");
            }
            log->Write(LOG_ERROR, "dropped again");
        }
        log->Write(LOG_INFO, "heard after");
        QStringList messages;
        for (const QString &line : FileLines().mid(1))
            messages.append(Message(line));
        QCOMPARE(messages, (QStringList{"other thread", "heard inside", "heard after"}));
    }

    void scopeTracerStartedWhileOff()
    {
        Start(0);
        auto *trace = new Infor(LOG_DEBUG, "Quiet::Scope");
        Start(1);
        delete trace;
        const QStringList lines = FileLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(Message(lines[1]), QStringLiteral("----[Leave]"));
    }

    void unwritableFolderLeavesFileLogOff_data() { LogFolderFault::AddRows(); }

    void unwritableFolderLeavesFileLogOff()
    {
        QFETCH(LogFolderFault::Fault, fault);
        if (RowChild::IsChild())
            CheckFileLogOffIn(qEnvironmentVariable(kFolderVariable));
        else
            RunFaultRow(fault);
    }

    // A link where the file belongs is not followed: the file is refused.
    void linkForTheFileLeavesFileLogOff()
    {
        if (!RowChild::IsChild()) {
            QVERIFY(RowChild::Run({}, kWatchdogMs));
            return;
        }
        // The name the file will take: the clock is fixed.
        const qint64 now = QDateTime(QDate(2026, 3, 15), QTime(14, 22, 33)).toMSecsSinceEpoch();
        Clock::SetSourceForTest([now] { return now; });
        QTemporaryDir base;
        const QString folder = base.filePath(QStringLiteral("Vynlog/"));
        const QString name
            = QStringLiteral("0315_142233_%1_Vyn.log").arg(QCoreApplication::applicationPid());
        const QString target = base.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(target, folder + name));
        CheckFileLogOffIn(folder);
        QVERIFY(!QFile::exists(target));
    }

    // A log folder or file of the user's own left at mode 000 is put right
    // and written: otherwise every start would log nothing.
    void ownFolderOrFileAtMode000IsPutRight_data()
    {
        QTest::addColumn<bool>("file");
        QTest::newRow("the log folder at mode 000") << false;
        QTest::newRow("the log file at mode 000") << true;
    }

    void ownFolderOrFileAtMode000IsPutRight()
    {
        QFETCH(bool, file);
        // As root every mode reads: the refused permission is the ordinary user's.
        if (!RowChild::IsChild()) {
            if (!OrdinaryUser::Available())
                QSKIP("only root can start the row as the ordinary user");
            QTemporaryDir base(OrdinaryUser::TempPath() + QStringLiteral("/vyn-row-XXXXXX"));
            QVERIFY(base.isValid() && OrdinaryUser::Give(base.path()));
            QProcessEnvironment extra;
            extra.insert(QString::fromLatin1(kFolderVariable),
                         base.filePath(QStringLiteral("Vynlog/")));
            QVERIFY(OrdinaryUser::RunRow(extra, kWatchdogMs));
            return;
        }
        const QString folder = qEnvironmentVariable(kFolderVariable);
        // The name the file will take: the clock is fixed.
        const qint64 now = QDateTime(QDate(2026, 3, 15), QTime(14, 22, 33)).toMSecsSinceEpoch();
        Clock::SetSourceForTest([now] { return now; });
        const QString path
            = folder
              + QStringLiteral("0315_142233_%1_Vyn.log").arg(QCoreApplication::applicationPid());
        QVERIFY(QDir().mkpath(folder));
        if (file) {
            QFile left(path);
            QVERIFY(left.open(QIODevice::WriteOnly) && left.write("1!!!\n") == 5);
            left.close();
            QVERIFY(left.setPermissions(QFileDevice::Permissions()));
        } else {
            QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions()));
        }
        StartIn(folder, 1);
        Logger::GetInstance()->Write(LOG_INFO, "written after all");
        QCOMPARE(QDir::cleanPath(Logger::GetInstance()->FileName()), QDir::cleanPath(path));
        const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
        QCOMPARE(QFile::permissions(folder) & ownerGroupOther,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(QFile::permissions(path) & ownerGroupOther,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(Message(FileLines().value(file ? 2 : 1)), QStringLiteral("written after all"));
    }

    // The settings behind the level may warn: the warning becomes a line of
    // the file still in use instead of waiting for the Init that asked.
    void warningWhileTheLevelIsAskedReturns()
    {
        if (!RowChild::IsChild()) {
            QVERIFY(RowChild::Run({}, kWatchdogMs));
            return;
        }
        LogOutput::RouteQtMessages();
        Start(1);
        const QString first = Logger::GetInstance()->FileName();
        QTemporaryDir next;
        LoggerConfig config;
        config.folder = [&next] {
            return next.filePath(QStringLiteral("Vynlog/"));
        };
        config.level = [] {
            qWarning("level looked up");
            return 1;
        };
        Logger::GetInstance()->Configure(config);
        Logger::GetInstance()->Init();
        Logger::GetInstance()->Write(LOG_INFO, "after the level");
        QFile firstFile(first);
        QVERIFY(firstFile.open(QIODevice::ReadOnly));
        QVERIFY(firstFile.readAll().contains("level looked up"));
        QCOMPARE(Message(FileLines().value(1)), QStringLiteral("after the level"));
    }

    // A warning raised on the thread that holds the logger's lock (here by the
    // clock it reads there) only shows: written, it would wait on that lock.
    void warningUnderTheLockIsNotWritten()
    {
        if (!RowChild::IsChild()) {
            QVERIFY(RowChild::Run({}, kWatchdogMs));
            return;
        }
        LogOutput::RouteQtMessages();
        Start(1);
        int raised = 0;
        bool warning = false;
        Clock::SetSourceForTest([&] {
            if (!warning) {
                warning = true;
                qWarning("clock read %d", ++raised);
                warning = false;
            }
            return QDateTime::currentMSecsSinceEpoch();
        });
        Logger::GetInstance()->Write(LOG_INFO, "probe");
        Clock::SetSourceForTest({});
        const QString text = FileLines().join('\n');
        QVERIFY2(text.contains(QStringLiteral("probe")), qPrintable(text));
        // Had every reading been outside the lock, each warning would be a line.
        QVERIFY(raised > 0);
        QVERIFY2(text.count(QStringLiteral("clock read")) < raised, qPrintable(text));
    }

    void offWritesNoFile()
    {
        Start(0);
        Logger::GetInstance()->Write(LOG_ERROR, "nothing");
        QVERIFY(!QDir(m_dir->path() + "/Vynlog").exists());
    }
};

VYN_TEST_MAIN(TestLogger)
#include "tst_logger.moc"
