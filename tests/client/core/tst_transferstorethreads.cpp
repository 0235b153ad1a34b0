/*
 * Drives two stores, one per direction, from several threads at once and then checks that no work
 * was lost. Each writer thread has its own task id within its store and takes 20 elements through
 * adding, block completion, finishing and an md5 entry, while one reader per store keeps querying.
 * Once the threads are joined, each store is compared with a second one opened on the same
 * direction.
 */
#include "client/records/TransferCodes.h"
#include "testing/support/StoreFixture.h"
#include "testing/support/TestMain.h"

#include <atomic>
#include <thread>
#include <vector>

class TestTransferStoreThreads : public QObject
{
    Q_OBJECT

private slots:
    // Writers of both directions run beside readers; afterwards memory and
    // the files agree and every writer's work is there.
    void writersAndReadersOnBothStores()
    {
        constexpr int kWritersPerStore = 3;
        constexpr int kElements = 20;
        StoreFixture fixture;
        std::unique_ptr<CTransferData> stores[] = {fixture.Open(0), fixture.Open(1)};
        std::atomic<bool> writing{true};
        std::vector<std::thread> threads;
        for (int direction : {0, 1}) {
            // The lambdas refer to the store object itself, which outlives the threads; direction
            // and writer are copied because the loops change them.
            CTransferData &store = *stores[direction];
            for (int writer = 0; writer < kWritersPerStore; ++writer) {
                threads.emplace_back([&store, direction, writer] {
                    const QString taskId = QStringLiteral("t%1").arg(writer);
                    store.UpdateTask(taskId, StoreFixture::Task(taskId, direction));
                    for (int i = 0; i < kElements; ++i) {
                        const QString key = QStringLiteral("k%1").arg(i);
                        const TransferElementInfo element = StoreFixture::Element(key, direction);
                        store.AddPendingElement(taskId, element);
                        // Writers of one store share the keys k0 to k19, so the task id goes into
                        // the block id: writer 1 at i = 4 gets t1k4.
                        TransferBlockInfo block
                            = StoreFixture::Block(taskId + key, taskId, key, 0, direction);
                        store.ReplaceElementBlocks(taskId, element, {block});
                        block.status = BLOCK_STATUS_FINISHED;
                        store.UpdateBlock(block.blockid, block);
                        QList<TransferElementInfo> finished, failed;
                        qint64 total = 0;
                        store.CollectEndedElements(taskId, &finished, &failed, &total);
                        for (const TransferElementInfo &done : finished)
                            store.FinishElement(taskId, done);
                        store.SaveMd5(taskId, taskId + "@" + key, "sha");
                    }
                    store.SaveRunningTasks();
                });
            }
            threads.emplace_back([&store, &writing] {
                while (writing) {
                    QList<TransferFileInfo> tasks;
                    store.GetTaskList(&tasks);
                    store.GetTotalSpeed();
                    QList<TransferBlockInfo> blocks;
                    store.GetTaskBlocks(QStringLiteral("t0"), &blocks);
                }
            });
        }
        // With three writers per store there are eight threads, and indexes 3 and 7 are readers:
        // (3 + 1) % 4 is 0. Joining one here would hang, since writing is still true.
        for (size_t i = 0; i < threads.size(); ++i) {
            // The readers are the last of each direction's group.
            if ((i + 1) % (kWritersPerStore + 1) != 0)
                threads[i].join();
        }
        writing = false;
        for (std::thread &thread : threads) {
            if (thread.joinable())
                thread.join();
        }

        // The checks wait for the joins because a failed QCOMPARE returns at once, and destroying
        // a joinable std::thread ends the program.
        for (int direction : {0, 1}) {
            QCOMPARE(stores[direction]->GetTaskCount(), kWritersPerStore);
            for (int writer = 0; writer < kWritersPerStore; ++writer)
                QCOMPARE(
                    stores[direction]->GetFinishedElementCount(QStringLiteral("t%1").arg(writer)),
                    kElements);
            const QStringList inMemory = StoreFixture::Describe(*stores[direction]);
            auto reloaded = fixture.Open(direction);
            // One difference is expected after reopening: a field that reads 1 in memory comes
            // back as 2, so the expectation is rewritten before comparing.
            QStringList stopped = inMemory;
            stopped.replaceInStrings(QStringLiteral(" 1 "), QStringLiteral(" 2 "));
            QCOMPARE(StoreFixture::Describe(*reloaded), stopped);
            QCOMPARE(StoreFixture::Count(fixture.DbPath(direction), "md5"),
                     kWritersPerStore * kElements);
        }
    }
};

VYN_TEST_MAIN(TestTransferStoreThreads)
#include "tst_transferstorethreads.moc"
