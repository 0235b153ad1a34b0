// Writes tasks, elements and blocks into a download store in a loop, telling
// after each round which round is complete, until it is killed.
#include "testing/support/StoreFixture.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CTransferData store;
    store.Init(0, QString::fromLocal8Bit(argv[1]) + QStringLiteral("/download.db"));
    if (!store.Load())
        return 1;
    for (int round = 0;; ++round) {
        const QString taskId = QStringLiteral("t%1").arg(round, 6, 10, QLatin1Char('0'));
        store.UpdateTask(taskId, StoreFixture::Task(taskId));
        store.AddPendingElement(taskId, StoreFixture::Element(QStringLiteral("p")));
        TransferBlockInfo block
            = StoreFixture::Block(taskId + QStringLiteral("-b"), taskId, "p", 0);
        for (int segno = 0; segno < 3; ++segno) {
            TransferSegmentInfo segment;
            segment.blockid = block.blockid;
            segment.segno = segno;
            block.segments.append(segment);
        }
        store.ReplaceElementBlocks(taskId, StoreFixture::Element(QStringLiteral("p")), {block});
        block.loaded = 10;
        store.UpdateBlock(block.blockid, block);
        std::printf("%d\n", round);
        std::fflush(stdout);
    }
}
