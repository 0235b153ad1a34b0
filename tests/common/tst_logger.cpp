#include "common/Clock.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "testing/support/TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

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
        m_level = level;
        LoggerConfig config;
        config.folder = [this] {
            return m_dir->path() + QStringLiteral("/Vynlog/");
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

    void offWritesNoFile()
    {
        Start(0);
        Logger::GetInstance()->Write(LOG_ERROR, "nothing");
        QVERIFY(!QDir(m_dir->path() + "/Vynlog").exists());
    }
};

VYN_TEST_MAIN(TestLogger)
#include "tst_logger.moc"
