#include "client/core/DataCenter.h"
#include "testing/support/TestMain.h"

#include <QElapsedTimer>
#include <QThread>

using Entry = QPair<QString, QString>;
Q_DECLARE_METATYPE(Entry)

class TestUploadBookkeeping : public QObject
{
    Q_OBJECT

    DataCenter *m_data = DataCenter::GetInstance();

    // A task id of its own for every test row, so that rows do not meet.
    static QString Task()
    {
        return QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
               + QString::fromLatin1(QTest::currentDataTag());
    }

    // What a lock without a lock id reports for path: the deepest recorded entry.
    Entry Peek(const QString &task, const QString &path, QString *remaining = nullptr)
    {
        QString rest;
        const Entry entry = m_data->LockUploadPath(task, path, &rest, QString());
        if (remaining)
            *remaining = rest;
        return entry;
    }

private slots:
    void twoWorkersShareFolderCreation()
    {
        const QString task = Task();
        QString remaining;
        QCOMPARE(m_data->LockUploadPath(task, "a/b", &remaining, "w1"), Entry());
        QCOMPARE(remaining, QStringLiteral("a/b/"));

        QCOMPARE(m_data->LockUploadPath(task, "a/b", &remaining, "w2"), Entry("LOCK", "w1"));
        QCOMPARE(remaining, QString());

        m_data->SaveTaskTarget(task, "a/b", {"100", "101"}, "w1");
        m_data->UnlockUploadPath(task, "a/b", "w1");
        QCOMPARE(m_data->LockUploadPath(task, "a/b", &remaining, "w2"), Entry("101", "w1"));
        QCOMPARE(remaining, QString());
        QCOMPARE(Peek(task, "a"), Entry("100", "w1"));
    }

    void ownClaimStopsTheWalk()
    {
        const QString task = Task();
        QString remaining;
        m_data->SaveTaskTarget(task, "a", {"100"}, "w0");
        m_data->LockUploadPath(task, "a/b", &remaining, "w1");

        QCOMPARE(m_data->LockUploadPath(task, "a/b/c", &remaining, "w2"), Entry("LOCK", "w1"));
        QCOMPARE(remaining, QStringLiteral("c/"));
        QCOMPARE(Peek(task, "a/b/c"), Entry("LOCK", "w2"));

        m_data->SaveTaskTarget(task, "a/b", {"100", "101"}, "w1");
        m_data->UnlockUploadPath(task, "a/b", "w1");
        QCOMPARE(m_data->LockUploadPath(task, "a/b/c", &remaining, "w2"), Entry("101", "w1"));
        QCOMPARE(remaining, QStringLiteral("c/"));
    }

    void lockWithoutLockIdClaimsNothing()
    {
        const QString task = Task();
        QString remaining;
        QCOMPARE(Peek(task, "/x//y/", &remaining), Entry());
        QCOMPARE(remaining, QStringLiteral("x/y/"));
        QCOMPARE(m_data->LockUploadPath(task, "x/y", &remaining, "w1"), Entry());
        QCOMPARE(remaining, QStringLiteral("x/y/"));
    }

    void saveTaskTargetPairsFromTheDeepest_data()
    {
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QStringList>("expected"); // for a/, a/b/, a/b/c/
        QTest::newRow("one per folder") << QStringList{"1", "2", "3"} << QStringList{"1", "2", "3"};
        QTest::newRow("more targets than folders")
            << QStringList{"0", "1", "2", "3"} << QStringList{"1", "2", "3"};
        QTest::newRow("fewer: shallow folders keep theirs")
            << QStringList{"3"} << QStringList{"old", "old", "3"};
        QTest::newRow("empty target keeps the folder")
            << QStringList{"1", "", "3"} << QStringList{"1", "old", "3"};
    }

    void saveTaskTargetPairsFromTheDeepest()
    {
        QFETCH(QStringList, targets);
        QFETCH(QStringList, expected);
        const QString task = Task();
        m_data->SaveTaskTarget(task, "a/b/c", {"old", "old", "old"}, "w0");
        m_data->SaveTaskTarget(task, "a/b/c", targets, "w1");
        const QStringList paths{"a", "a/b", "a/b/c"};
        for (int i = 0; i < paths.size(); ++i)
            QCOMPARE(Peek(task, paths.at(i)).first, expected.at(i));
    }

    void unlockReleasesOnlyOwnClaims()
    {
        const QString task = Task();
        QString remaining;
        m_data->SaveTaskTarget(task, "a", {"100"}, "w1");
        m_data->LockUploadPath(task, "a/b", &remaining, "w1");
        m_data->LockUploadPath(task, "a/b/c/d", &remaining, "w2");

        m_data->UnlockUploadPath(task, "a/b/c/d", "w2");
        QCOMPARE(Peek(task, "a/b/c/d", &remaining), Entry("LOCK", "w1"));
        QCOMPARE(remaining, QStringLiteral("c/d/"));
        m_data->UnlockUploadPath(task, "a/b", "w1");
        QCOMPARE(Peek(task, "a/b"), Entry("100", "w1"));
    }

    void taskRemovalMatchesExactTaskPrefix_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("12 spares 123 and 112") << "12" << QStringList{"123", "112", "1"};
        QTest::newRow("1 spares 12") << "1" << QStringList{"12", "123", "112"};
        QTest::newRow("unknown spares all") << "9" << QStringList{"12", "123", "112", "1"};
    }

    void taskRemovalMatchesExactTaskPrefix()
    {
        QFETCH(QString, removed);
        QFETCH(QStringList, kept);
        const QString run = Task() + QLatin1Char('-');
        const QStringList tasks{"12", "123", "112", "1"};
        for (const QString &task : tasks) {
            m_data->SaveTaskTarget(run + task, "a", {"target"}, "w");
            m_data->SaveTaskMd5(run + task, "MD5", "sha1");
        }
        m_data->RemoveTaskTargets(run + removed);
        m_data->RemoveTaskMd5(run + removed);
        for (const QString &task : tasks) {
            const bool stays = kept.contains(task);
            QCOMPARE(Peek(run + task, "a").first, stays ? QStringLiteral("target") : QString());
            QCOMPARE(m_data->GetTaskMd5(run + task, "MD5"),
                     stays ? QStringLiteral("sha1") : QString());
        }
    }

    void stoppedWorkerReleasesItsClaims()
    {
        const QString task = Task();
        QString remaining;
        m_data->LockUploadPath(task, "a/b", &remaining, "w1");
        m_data->LockUploadPath(task + "-other", "x", &remaining, "w1");
        m_data->LockUploadPath(task, "c", &remaining, "w2");

        m_data->ReleaseUploadClaims("w1");
        QCOMPARE(m_data->LockUploadPath(task, "a/b", &remaining, "w3"), Entry());
        QCOMPARE(remaining, QStringLiteral("a/b/"));
        QCOMPARE(Peek(task + "-other", "x"), Entry());
        QCOMPARE(Peek(task, "c"), Entry("LOCK", "w2"));
    }

    void waitForAnotherClaimIsBounded()
    {
        const QString task = Task();
        QString remaining;
        m_data->LockUploadPath(task, "a", &remaining, "w1");
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(m_data->AwaitUploadPath(task, "a/b", &remaining, "w2", 200, {}),
                 Entry("LOCK", "w1"));
        QVERIFY(timer.elapsed() >= 200);
        // Giving up released the deeper claim made meanwhile.
        QCOMPARE(Peek(task, "a/b", &remaining), Entry("LOCK", "w1"));
        QCOMPARE(remaining, QStringLiteral("b/"));
    }

    void waitEndsWhenStopRequested()
    {
        const QString task = Task();
        QString remaining;
        m_data->LockUploadPath(task, "a", &remaining, "w1");
        int asked = 0;
        const Entry result = m_data->AwaitUploadPath(
            task, "a", &remaining, "w2", 60000, [&asked] { return ++asked == 3; });
        QCOMPARE(result, Entry("LOCK", "w1"));
        QCOMPARE(asked, 3);
    }

    void waitEndsWhenOtherWorkerFinishes()
    {
        const QString task = Task();
        QString remaining;
        m_data->LockUploadPath(task, "a", &remaining, "w1");
        QThread *other = QThread::create([this, task] {
            QThread::msleep(100);
            m_data->SaveTaskTarget(task, "a", {"100"}, "w1");
            m_data->UnlockUploadPath(task, "a", "w1");
        });
        other->start();
        QCOMPARE(m_data->AwaitUploadPath(task, "a/b", &remaining, "w2", 10000, {}),
                 Entry("100", "w1"));
        QCOMPARE(remaining, QStringLiteral("b/"));
        QVERIFY(other->wait(5000));
        delete other;
    }

    void loadedRowsAreFound()
    {
        const QString task = Task();
        m_data->LoadTaskTargets({{task + "@a/", {"7", "w"}}});
        m_data->LoadTaskMd5s({{task + "@MD5", "sha"}});
        QCOMPARE(Peek(task, "a"), Entry("7", "w"));
        QCOMPARE(m_data->GetTaskMd5(task, "MD5"), QStringLiteral("sha"));
        m_data->SaveTaskMd5(task, "MD5", "");
        QCOMPARE(m_data->GetTaskMd5(task, "MD5"), QStringLiteral("sha"));
    }
};

VYN_TEST_MAIN(TestUploadBookkeeping)
#include "tst_uploadbookkeeping.moc"
