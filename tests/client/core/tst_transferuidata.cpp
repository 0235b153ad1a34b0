/*
 * Checks a queue of operation records that are pushed by one side and popped per direction by the
 * other. The table-driven tests write pushes, pops and queries as short strings, which Record
 * turns into records and Describe turns back into text for comparing. The remaining tests cover
 * the log output, the capacity limit and concurrent use by one pusher and two poppers. A pop takes
 * its direction from the type field of the record passed in and overwrites that record only when
 * it finds something.
 */
#include "client/core/CTransferUIData.h"
#include "testing/support/LogCapture.h"
#include "testing/support/TestMain.h"

#include <atomic>
#include <thread>

namespace {
// "direction:id:operate", with ids after a "+" ("0::2+T1,T2").
TransferOperateInfo Record(const QString &text)
{
    // The ids are cut off first, then the rest is split at colons: "0::2+T1,T2" gives type 0, an
    // empty id, operate 2 and the ids T1 and T2.
    const QStringList idsSplit = text.split(QLatin1Char('+'));
    const QStringList parts = idsSplit.first().split(QLatin1Char(':'));
    TransferOperateInfo op;
    op.type = parts.value(0).toInt();
    op.id = parts.value(1);
    op.operate = parts.value(2).toInt();
    if (idsSplit.size() > 1)
        op.ids = idsSplit.at(1).split(QLatin1Char(','));
    return op;
}

// Reverses Record for the fields that Record sets. deletelocal is not part of the text, so
// sequences() compares it separately.
QString Describe(const TransferOperateInfo &op)
{
    QString text = QStringLiteral("%1:%2:%3").arg(op.type).arg(op.id).arg(op.operate);
    if (!op.ids.isEmpty())
        text += QLatin1Char('+') + op.ids.join(QLatin1Char(','));
    return text;
}

// What a queue thread hands in: its direction and otherwise values a
// hand-out would overwrite, so that "unchanged" is visible.
TransferOperateInfo Untouched(int direction)
{
    TransferOperateInfo io;
    io.type = direction;
    // No step pushes -1, so finding it after a pop means that nothing was handed out.
    io.operate = -1;
    io.deletelocal = true;
    io.ids = QStringList{QStringLiteral("sentinel")};
    return io;
}
} // namespace

class TestTransferUIData : public QObject
{
    Q_OBJECT

private slots:
    // Steps: "+record" pushes, "-direction" pops; a pop that gets nothing is
    // written "none" and must leave the caller's record exactly as it was.
    void sequences_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("popped");
        // The operate value alone does not make a record worth keeping: with neither an id nor ids
        // it never reaches the queue.
        QTest::newRow("empty record ignored") << QStringList{"+0::1", "-0"} << QStringList{"none"};
        QTest::newRow("ids alone are kept")
            << QStringList{"+0::2+T1,T2", "-0"} << QStringList{"0::2+T1,T2"};
        QTest::newRow("pop on empty") << QStringList{"-1", "-0"} << QStringList{"none", "none"};
        // Direction 1 yields B and is then empty, while direction 0 still yields A before C,
        // although B was pushed between them.
        QTest::newRow("each direction its own, oldest first")
            << QStringList{"+0:A:1", "+1:B:2", "+0:C:1", "-1", "-1", "-0", "-0", "-0"}
            << QStringList{"1:B:2", "none", "0:A:1", "0:C:1", "none"};
        QTest::newRow("the other queue's newer record does not block")
            << QStringList{"+0:A:1", "+1:B:2", "-0"} << QStringList{"0:A:1"};
        QTest::newRow("stop then remove arrive in order")
            << QStringList{"+0:T:2", "+0:T:3", "-0", "-0"} << QStringList{"0:T:2", "0:T:3"};
        QTest::newRow("all-tasks id")
            << QStringList{"+1:$Vyn$:1", "-1"} << QStringList{"1:$Vyn$:1"};
    }

    void sequences()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, popped);
        CTransferUIData list;
        QStringList got;
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1Char('+'))) {
                list.PushOperate(Record(step.mid(1)));
                continue;
            }
            // The part after the minus sign is the direction, so "-1" pops direction 1. The copy
            // is kept to show that a failed pop changed nothing.
            const TransferOperateInfo before = Untouched(step.mid(1).toInt());
            TransferOperateInfo io = before;
            list.PopOperate(&io);
            if (io.operate == -1) {
                QCOMPARE(Describe(io), Describe(before));
                QCOMPARE(io.deletelocal, true);
                got.append(QStringLiteral("none"));
            } else {
                got.append(Describe(io));
            }
        }
        QCOMPARE(got, popped);
    }

    // Steps as above; "?direction:id" asks what is still asked for the
    // task and records the answer.
    void askedOperate_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("asked");
        // 0 is the answer when no record applies to the task.
        QTest::newRow("nothing pushed") << QStringList{"?0:T"} << QStringList{"0"};
        // The newest matching record wins: the answer goes from 2 to 1 while both are still
        // queued.
        QTest::newRow("listed stop, then start behind it")
            << QStringList{"+0:T:2", "?0:T", "+0:T:1", "?0:T"} << QStringList{"2", "1"};
        // The second pop finds an empty queue, yet it still ends the popped record's hold, so the
        // answer falls from 2 to 0.
        QTest::newRow("popped counts until the next pop")
            << QStringList{"+0:T:2", "-0", "?0:T", "-0", "?0:T"} << QStringList{"2", "0"};
        QTest::newRow("another direction's pop leaves it")
            << QStringList{"+0:T:2", "-0", "-1", "?0:T"} << QStringList{"2"};
        QTest::newRow("another task, another direction")
            << QStringList{"+0:U:2", "+1:T:2", "?0:T"} << QStringList{"0"};
        // T first matches through the ids list and gives 2; the later all-tasks record names no T
        // but covers it and gives 1.
        QTest::newRow("by ids and by all tasks")
            << QStringList{"+0::2+S,T", "?0:T", "+0:$Vyn$:1", "?0:T"} << QStringList{"2", "1"};
        QTest::newRow("a removal asks no look")
            << QStringList{"+0:T:3", "?0:T"} << QStringList{"0"};
    }

    void askedOperate()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, asked);
        CTransferUIData list;
        QStringList got;
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1Char('+'))) {
                list.PushOperate(Record(step.mid(1)));
            } else if (step.startsWith(QLatin1Char('?'))) {
                const QStringList parts = step.mid(1).split(QLatin1Char(':'));
                got.append(QString::number(list.AskedOperate(parts.at(0).toInt(), parts.at(1))));
            } else {
                // The popped record is not looked at; the pop matters only for its effect on later
                // queries.
                TransferOperateInfo io = Untouched(step.mid(1).toInt());
                list.PopOperate(&io);
            }
        }
        QCOMPARE(got, asked);
    }

    void emptyRecordIsNotLogged()
    {
        CTransferUIData list;
        // The capture has to exist before the push, or a message from it would be missed.
        LogCapture log;
        list.PushOperate(TransferOperateInfo());
        QCOMPARE(log.Matching(QStringLiteral(">>id:")), QStringList());
    }

    void capKeepsTheNewestHundred()
    {
        CTransferUIData list;
        LogCapture log;
        // The bound is inclusive, so one record more than the capacity is pushed and exactly one,
        // the oldest, has to go.
        for (int i = 0; i <= CTransferUIData::kCapacity; ++i)
            list.PushOperate(Record(QStringLiteral("0:op%1:2").arg(i)));
        QCOMPARE(log.Matching(QStringLiteral("dropped id:")).size(), 1);
        QVERIFY(log.Matching(QStringLiteral("dropped id:"))
                    .first()
                    .contains(QStringLiteral("dropped id:op0 ")));
        // Starts at 1 because op0 was dropped. The type keeps its default, which must select
        // direction 0 for these pops to find the records.
        for (int i = 1; i <= CTransferUIData::kCapacity; ++i) {
            TransferOperateInfo io;
            list.PopOperate(&io);
            QCOMPARE(io.id, QStringLiteral("op%1").arg(i));
        }
        TransferOperateInfo last;
        list.PopOperate(&last);
        QVERIFY(last.id.isEmpty());
    }

    // One pusher (the GUI thread) and the two queue threads: each queue gets
    // exactly its own direction's records, in the order they were pushed.
    void onePusherTwoPoppers()
    {
        constexpr int kPerDirection = 2000;
        CTransferUIData list;
        // The counters are shared by all three threads and so are atomic. Each received list is
        // written by one popper and read only after the joins, so it needs no lock.
        std::atomic<int> taken[2] = {{0}, {0}};
        QStringList received[2];
        auto popper = [&](int direction) {
            while (taken[direction] < kPerDirection) {
                TransferOperateInfo io;
                io.type = direction;
                list.PopOperate(&io);
                if (io.id.isEmpty()) {
                    std::this_thread::yield();
                    continue;
                }
                received[direction].append(QStringLiteral("%1:%2").arg(io.type).arg(io.id));
                // Counted after the pop, so the pusher may overestimate what is still queued but
                // never underestimates it.
                ++taken[direction];
            }
        };
        std::thread download(popper, 0);
        std::thread upload(popper, 1);
        for (int i = 0; i < kPerDirection; ++i) {
            // 2 * i + direction is the number of pushes so far, 7 at i = 3 and direction 1; less
            // the taken ones, it bounds what is queued. A dropped record would leave its popper
            // waiting forever for the full count.
            for (int direction : {0, 1}) {
                // Stays below the cap, so that nothing is dropped.
                while (2 * i + direction - taken[0] - taken[1] >= CTransferUIData::kCapacity / 2)
                    std::this_thread::yield();
                list.PushOperate(Record(QStringLiteral("%1:%2:1").arg(direction).arg(i)));
            }
        }
        download.join();
        upload.join();
        for (int direction : {0, 1}) {
            // The size is checked first, so the at(i) calls below stay in range.
            QCOMPARE(received[direction].size(), kPerDirection);
            for (int i = 0; i < kPerDirection; ++i)
                QCOMPARE(received[direction].at(i), QStringLiteral("%1:%2").arg(direction).arg(i));
        }
    }
};

VYN_TEST_MAIN(TestTransferUIData)
#include "tst_transferuidata.moc"
