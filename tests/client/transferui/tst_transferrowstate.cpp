/*
 * Checks how the record of a transfer task becomes the texts, bar, link and button of its row in
 * the list. The tests fill a TransferFileInfo by hand, pass it to TransferRowState::Compute with a
 * block list, a direction (0 for download, 1 for upload) and a speed limit, and compare the fields
 * of the returned state. The phase comes first, since the status and detail texts depend on it.
 * The button is tested through ActionMode and ClickOperate, which work from the status and the
 * operation already asked for. No queue, store or service takes part, so a row depends on its own
 * values alone.
 */
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transferui/TransferRowState.h"

#include <QtTest>

namespace {
constexpr qint64 kMiB = 1048576;

// Error, progress and address fields keep their defaults, so a test sets only the ones its case
// turns on.
TransferElementInfo Element(const QString &name, qint64 size)
{
    TransferElementInfo element;
    element.type = 1;
    element.name = name;
    element.filesize = size;
    return element;
}

// The loaded count is all these tests need from a block: it is weighed against the file size to
// tell a partial transfer from a complete one.
TransferBlockInfo Block(qint64 loaded)
{
    TransferBlockInfo block;
    block.loaded = loaded;
    return block;
}

// A running file task past its checks, with one pending element.
TransferFileInfo RunningFile(qint64 size, qint64 loaded)
{
    TransferFileInfo task;
    task.taskid = QStringLiteral("t1");
    task.name = QStringLiteral("年度报告.pdf");
    task.status = TASK_STATUS_TRANSFERRING;
    task.filesize = size;
    task.loaded = loaded;
    // Must be 100: a lower value puts the task in the checking phase, as the "resume check" row
    // with 99 shows, and no speed or error text of a later phase would be reached.
    task.checkprogress = 100;
    // The element has no download address or callback body yet. A caller that wants a phase beyond
    // initialisation has to fill one in.
    task.pending.append(Element(task.name, size));
    return task;
}
} // namespace

class TestTransferRowState : public QObject
{
    Q_OBJECT
private slots:
    // QtTest pairs a test with its rows by name, the slot's name plus _data, so renaming one means
    // renaming the other.
    void phase_data();
    void phase();
    void speedAndRemain_data();
    void speedAndRemain();
    void stoppedDetails_data();
    void stoppedDetails();
    void sizeBarAndAction_data();
    void sizeBarAndAction();
    void runningDetails_data();
    void runningDetails();
    void folderLine();
    void clickFollowsWhatWasAsked_data();
    void clickFollowsWhatWasAsked();
};

void TestTransferRowState::phase_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("filesize");
    QTest::addColumn<int>("dirprogress");
    QTest::addColumn<int>("checkprogress");
    QTest::addColumn<int>("pending");
    QTest::addColumn<bool>("address");
    QTest::addColumn<qint64>("blocksLoaded");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("phase");

    const qint64 s = 1000;
    // The fields describe a half-loaded file, yet the status alone decides: a waiting task is
    // phase 9 whatever its progress says.
    QTest::newRow("waiting") << 0 << s << 0 << 100 << 1 << true << 10LL << 0 << 9;
    // A size of 0 while running means the scan has not produced a total, and this wins over the
    // finished check progress.
    QTest::newRow("scanning") << 1 << 0LL << 0 << 100 << 0 << false << 0LL << 0 << 1;
    // Only a dirprogress strictly between its ends gives phase 2. The values 0 and 100 in the next
    // two rows both pass on to the check, which is still below 100 there.
    QTest::newRow("creating folders") << 1 << s << 50 << 0 << 0 << false << 0LL << 0 << 2;
    QTest::newRow("folders done, checking") << 1 << s << 100 << 0 << 0 << false << 0LL << 0 << 3;
    QTest::newRow("resume check") << 1 << s << 0 << 99 << 1 << true << 10LL << 0 << 3;
    // With exactly one pending element a missing address means phase 4, even though blocks hold 10
    // bytes. The next row is the same for an upload, where the callback body is what is missing.
    QTest::newRow("no download address") << 1 << s << 0 << 100 << 1 << false << 10LL << 0 << 4;
    QTest::newRow("no upload callback") << 1 << s << 0 << 100 << 1 << false << 10LL << 1 << 4;
    QTest::newRow("blocks complete") << 1 << s << 0 << 100 << 1 << true << s << 0 << 6;
    QTest::newRow("blocks partial") << 1 << s << 0 << 100 << 1 << true << 10LL << 1 << 5;
    // With no pending element, or with several, there is no single file to judge by, so the phase
    // is 5 without looking for an address or at the blocks.
    QTest::newRow("nothing pending") << 1 << s << 0 << 100 << 0 << false << 0LL << 0 << 5;
    QTest::newRow("several pending") << 1 << s << 0 << 100 << 3 << false << 0LL << 0 << 5;
    // A lone file with an address counts as transferring only while its blocks hold more than 0
    // and less than the size. Exactly 1000 is phase 6, while 0 and 1001 fit neither and give phase
    // 0.
    QTest::newRow("blocks not started") << 1 << s << 0 << 100 << 1 << true << 0LL << 0 << 0;
    QTest::newRow("blocks over size") << 1 << s << 0 << 100 << 1 << true << s + 1 << 0 << 0;
    QTest::newRow("file finished") << 8 << s << 0 << 0 << 0 << false << 0LL << 0 << 7;
    QTest::newRow("folder finished") << 16 << s << 0 << 0 << 0 << false << 0LL << 1 << 7;
    QTest::newRow("stopped") << 2 << s << 0 << 0 << 1 << false << 0LL << 0 << 8;
    // A status outside the handled values falls to phase 0 rather than to a neighbouring phase.
    QTest::newRow("unknown status") << 4 << s << 0 << 0 << 0 << false << 0LL << 0 << 0;
}

void TestTransferRowState::phase()
{
    QFETCH(int, status);
    QFETCH(qint64, filesize);
    QFETCH(int, dirprogress);
    QFETCH(int, checkprogress);
    QFETCH(int, pending);
    QFETCH(bool, address);
    QFETCH(qint64, blocksLoaded);
    QFETCH(int, direction);
    QFETCH(int, phase);

    TransferFileInfo task;
    task.status = status;
    task.filesize = filesize;
    task.dirprogress = dirprogress;
    task.checkprogress = checkprogress;
    for (int i = 0; i < pending; ++i) {
        TransferElementInfo element = Element(QStringLiteral("e%1").arg(i), filesize);
        // Only the field belonging to the direction is filled and the other stays empty, so a row
        // with an address fails if Compute reads the wrong one.
        if (address) {
            element.downloadurl
                = direction == 0 ? QStringLiteral("http://dl.vyn.test/x") : QString();
            element.callbackbody = direction == 1 ? QStringLiteral("cb=1") : QString();
        }
        task.pending.append(element);
    }
    const TransferRowState state
        = TransferRowState::Compute(task, {Block(blocksLoaded)}, direction, 0);
    QCOMPARE(state.phase, phase);
}

void TestTransferRowState::speedAndRemain_data()
{
    // Speed is given in MiB per second, but the limit and the bytes left are plain bytes. QtTest
    // checks each value against its column's type, hence the f and LL suffixes.
    QTest::addColumn<float>("speed");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("left");
    QTest::addColumn<QString>("speedText");
    QTest::addColumn<QString>("remainText");

    // 0.5 * 1048576 is 524288 bytes per second, shown as 512KB/S. A limit of 0 means no cap.
    QTest::newRow("half a MiB") << 0.5f << 0LL << 0LL << "512KB/S"
                                << "剩余: 00:00:00";
    // The rate is 524.288 bytes per second, and 1048 / 524.288 is just under 2, cut to one second.
    // Dividing by the displayed 524 would give two, so the time must come from the unrounded rate.
    QTest::newRow("bytes") << 0.0005f << 0LL << 1048LL << "524B/S"
                           << "剩余: 00:00:01";
    // 3661 seconds' worth of data at 2 MiB per second, which is one hour, one minute and one
    // second.
    QTest::newRow("megabytes") << 2.0f << 0LL << 3661 * 2 * kMiB << "2.0MB/S"
                               << "剩余: 01:01:01";
    // The measured speed is above the limit, so the limit is shown: 524288 bytes are 512KB. The
    // next row has the limit above the speed, and the measured speed stands.
    QTest::newRow("capped by limit") << 2.0f << 524288LL << 0LL << "512KB/S"
                                     << "剩余: 00:00:00";
    QTest::newRow("limit above speed") << 2.0f << 4 * kMiB << 0LL << "2.0MB/S"
                                       << "剩余: 00:00:00";
    // At 99 hours the time gives way to dashes, while 98 hours in the next row is still written
    // out. The two rows bracket the cut-off.
    QTest::newRow("99 hours") << 1.0f << 0LL << 99 * 3600 * kMiB << "1.0MB/S"
                              << "剩余: --:--:--";
    QTest::newRow("98 hours") << 1.0f << 0LL << 98 * 3600 * kMiB << "1.0MB/S"
                              << "剩余: 98:00:00";
    // With no speed there is no time to divide out, so the text is two spaces, not dashes or
    // zeros.
    QTest::newRow("still") << 0.0f << 0LL << kMiB << "0B/S"
                           << "  ";
}

void TestTransferRowState::speedAndRemain()
{
    QFETCH(float, speed);
    QFETCH(qint64, limit);
    QFETCH(qint64, left);
    QFETCH(QString, speedText);
    QFETCH(QString, remainText);

    // The 4096 bytes already loaded are added on top, so size minus loaded is exactly the column's
    // value and the size stays above 0 when nothing is left. A size of 0 would be taken for a
    // scan.
    const qint64 size = left + 4096;
    TransferFileInfo task = RunningFile(size, 4096);
    task.speed = speed;
    task.pending.first().downloadurl = QStringLiteral("http://dl.vyn.test/x");
    // One loaded byte in the block lies between 0 and the size in each row, which together with
    // the address keeps the phase at transferring.
    const TransferRowState state = TransferRowState::Compute(task, {Block(1)}, 0, limit);
    QCOMPARE(state.phase, int(PHASE_TRANSFERRING));
    QCOMPARE(state.speedText, speedText);
    QCOMPARE(state.remainText, remainText);
    // While transferring, the status column carries the speed itself instead of a phase name.
    QCOMPARE(state.status, speedText);
}

void TestTransferRowState::stoppedDetails_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("taskError");
    QTest::addColumn<int>("elementError");
    QTest::addColumn<int>("errorcode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("hasFailed");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("problem");
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("linkText");

    const QString none;
    // The error sits on the task here and no element has failed. The same code gives a link for an
    // upload but only a text for a download.
    QTest::newRow("no space upload")
        << 1 << 1 << 0x8001 << 0 << 0 << none << false << "空间不足" << true << true << "扩容";
    QTest::newRow("no space download")
        << 1 << 0 << 0x8001 << 0 << 0 << none << false << "磁盘空间不足" << true << false << none;
    QTest::newRow("plain stop") << 1 << 0 << 0 << 0 << 0 << none << false << none << false << false
                                << none;
    // The message is cut at the @@@ mark, and the part behind it brings up the appeal link. The
    // next row has the same code and text without the mark and gets no link.
    QTest::newRow("blocked with appeal")
        << 1 << 1 << 0 << 0x8007 << 414 << "文件含违规内容@@@want_appeal_ids=12" << true
        << "文件含违规内容" << true << true << "申诉";
    QTest::newRow("414 without mark") << 1 << 1 << 0 << 0x8007 << 414 << "文件含违规内容" << true
                                      << "文件含违规内容" << true << false << none;
    QTest::newRow("needs vip") << 1 << 0 << 0 << 1 << 0 << "超过单文件大小限制" << true
                               << "超过单文件大小限制" << true << true << "立即升级";
    // An element without a message falls back to a text chosen from its error code.
    QTest::newRow("element error text")
        << 1 << 0 << 0 << 0x8 << 0 << none << true << "网络异常" << true << false << none;
    // A folder does not show an element's own text but a summary, with the link shown and its text
    // left empty. For blocked content the summary depends on the direction, and the element's
    // message "x@@@y" is not used.
    QTest::newRow("folder partly")
        << 0 << 0 << 0 << 0x8 << 0 << none << true << "部分未完成" << true << true << none;
    QTest::newRow("folder blocked upload") << 0 << 1 << 0 << 0x8007 << 414 << "x@@@y" << true
                                           << "上传失败，含违规内容" << true << true << none;
    QTest::newRow("folder blocked download") << 0 << 0 << 0 << 0x8007 << 414 << none << true
                                             << "下载失败，含违规内容" << true << true << none;
}

void TestTransferRowState::stoppedDetails()
{
    QFETCH(int, type);
    QFETCH(int, direction);
    QFETCH(int, taskError);
    QFETCH(int, elementError);
    QFETCH(int, errorcode);
    QFETCH(QString, message);
    QFETCH(bool, hasFailed);
    QFETCH(QString, detail);
    QFETCH(bool, problem);
    QFETCH(bool, link);
    QFETCH(QString, linkText);

    TransferFileInfo task;
    task.type = type;
    task.status = TASK_STATUS_STOPPED;
    task.filesize = 2048;
    task.loaded = 512;
    task.error = taskError;
    if (hasFailed) {
        // The folder's blocked element comes second: any failed element counts.
        if (type == 0)
            task.failed.append(Element(QStringLiteral("a.txt"), 10));
        // For a folder this is the second failed element, behind one that carries no error, so
        // reading only the first entry would miss the blocked content.
        TransferElementInfo element = Element(QStringLiteral("b.mp4"), 2048);
        element.error = elementError;
        element.errorcode = errorcode;
        element.message = message;
        task.failed.append(element);
    }
    const TransferRowState state = TransferRowState::Compute(task, {}, direction, 0);
    QCOMPARE(state.phase, int(PHASE_STOPPED));
    QCOMPARE(state.status, QStringLiteral("已停止"));
    QCOMPARE(state.detail, detail);
    QCOMPARE(state.problem, problem);
    QCOMPARE(state.linkShown, link);
    QCOMPARE(state.linkText, linkText);
    // 512 of 2048 bytes is 25 percent. The bar keeps the progress reached, whatever stopped the
    // task.
    QCOMPARE(state.barValue, 25);
    QVERIFY(state.currentText.isEmpty());
}

void TestTransferRowState::sizeBarAndAction_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("filesize");
    QTest::addColumn<qint64>("loaded");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<bool>("bar");
    QTest::addColumn<int>("barValue");
    // Holds the expected status text; the plain name is already taken by the numeric input column.
    QTest::addColumn<QString>("status2");
    QTest::addColumn<int>("mode");

    QTest::newRow("waiting empty") << 0 << 0LL << 0LL << "" << false << 0 << "等待传输" << 0;
    QTest::newRow("waiting sized")
        << 0 << 2048LL << 0LL << "2.00K" << false << 0 << "等待传输" << 0;
    // The loaded count is only half the size, but a finished task shows the full size on both
    // sides and a bar of 100. The folder row does the same with nothing loaded.
    QTest::newRow("finished") << 8 << 2048LL << 1024LL << "2.00K / 2.00K" << true << 100 << "已完成"
                              << 2;
    QTest::newRow("folder finished")
        << 16 << 2048LL << 0LL << "2.00K / 2.00K" << true << 100 << "已完成" << 2;
    // 1536 of 2048 bytes gives 75, and only here does the left side of the size text come from the
    // loaded count.
    QTest::newRow("stopped") << 2 << 2048LL << 1536LL << "1.50K / 2.00K" << true << 75 << "已停止"
                             << 1;
}

void TestTransferRowState::sizeBarAndAction()
{
    QFETCH(int, status);
    QFETCH(qint64, filesize);
    QFETCH(qint64, loaded);
    QFETCH(QString, sizeText);
    QFETCH(bool, bar);
    QFETCH(int, barValue);
    QFETCH(QString, status2);
    QFETCH(int, mode);

    TransferFileInfo task;
    task.status = status;
    task.filesize = filesize;
    task.loaded = loaded;
    const TransferRowState state = TransferRowState::Compute(task, {}, 0, 0);
    QCOMPARE(state.sizeText, sizeText);
    QCOMPARE(state.barShown, bar);
    QCOMPARE(state.barValue, barValue);
    QCOMPARE(state.status, status2);
    // The 0 means that no operation is waiting, so the mode follows from the status alone: 0 for
    // waiting, 1 for stopped, 2 for finished.
    QCOMPARE(TransferRowState::ActionMode(task.status, 0), mode);
}

void TestTransferRowState::runningDetails_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("address");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<qint64>("blocksLoaded");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("hashprogress");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("problem");

    const QString none;
    QTest::newRow("init plain") << 0 << false << 1 << 0LL << 0 << none << 0 << "初始化" << none
                                << false;
    QTest::newRow("init message") << 0 << false << 1 << 0LL << 0x8 << "服务器繁忙@@@q=1" << 0
                                  << "初始化"
                                  << "服务器繁忙" << true;
    QTest::newRow("init error") << 1 << false << 1 << 0LL << 0x8 << none << 0 << "初始化"
                                << "网络异常" << true;
    // Hash progress during initialisation is shown for an upload only; the next row has the same
    // 40 for a download and expects no detail.
    QTest::newRow("init hashing upload") << 1 << false << 1 << 0LL << 0 << none << 40 << "初始化"
                                         << "进度:40/100" << false;
    QTest::newRow("init hashing download")
        << 0 << false << 1 << 0LL << 0 << none << 40 << "初始化" << none << false;
    // All 1000 bytes are loaded in a single block, so the row is past the transfer and the detail
    // is the hash progress of 30.
    QTest::newRow("hash check") << 0 << true << 1 << 1000LL << 0 << none << 30 << "完整性校验"
                                << "进度:30/100" << false;
    // Three blocks and no hash progress give the merge text, and the 40 comes from the
    // mergeprogress set in the test body, not from a column.
    QTest::newRow("merging blocks") << 0 << true << 3 << 1000LL << 0 << none << 0 << "分块合并中"
                                    << "进度:40/100" << false;
    // The same blocks as the merging row, but the error replaces both the merge status and its
    // progress.
    QTest::newRow("verify error") << 0 << true << 3 << 1000LL << 0x100 << none << 0 << "完整性校验"
                                  << "完整性校验错误" << true;
    // With 500 of 1000 bytes the file is still transferring, so the status stays the speed and the
    // error goes into the detail.
    QTest::newRow("transfer error") << 0 << true << 1 << 500LL << 0x8 << none << 0 << "0B/S"
                                    << "网络异常" << true;
}

void TestTransferRowState::runningDetails()
{
    QFETCH(int, direction);
    QFETCH(bool, address);
    QFETCH(int, blocks);
    QFETCH(qint64, blocksLoaded);
    QFETCH(int, error);
    QFETCH(QString, message);
    QFETCH(int, hashprogress);
    QFETCH(QString, status);
    QFETCH(QString, detail);
    QFETCH(bool, problem);

    TransferFileInfo task = RunningFile(1000, 0);
    // A reference into the pending list, so the edits below reach the task itself. It would dangle
    // if the list were changed before the last use.
    TransferElementInfo &element = task.pending.first();
    if (address)
        element.downloadurl = element.callbackbody = QStringLiteral("set");
    element.error = error;
    element.message = message;
    element.hashprogress = hashprogress;
    element.mergeprogress = 40;
    QList<TransferBlockInfo> list;
    // The first block holds all loaded bytes and the others none, so with three blocks the row is
    // complete only if Compute adds the blocks up.
    for (int i = 0; i < blocks; ++i)
        list.append(Block(i == 0 ? blocksLoaded : 0));
    const TransferRowState state = TransferRowState::Compute(task, list, direction, 0);
    QCOMPARE(state.status, status);
    QCOMPARE(state.detail, detail);
    QCOMPARE(state.problem, problem);
}

void TestTransferRowState::folderLine()
{
    TransferFileInfo task;
    task.type = 0;
    task.status = TASK_STATUS_TRANSFERRING;
    task.filesize = 100 * kMiB;
    task.loaded = 10 * kMiB;
    task.subfiles = 20;
    task.checkprogress = 100;
    for (int i = 0; i < 3; ++i)
        task.finished.append(Element(QStringLiteral("done%1").arg(i), 1));
    for (int i = 0; i < 12; ++i)
        task.pending.append(Element(QStringLiteral("第%1集.mp4").arg(i), 1));
    // Three finished entries of 20 subfiles give "3/20". With 12 names pending the text is the
    // first one followed by " ...", and the tip stops after ten, at index 9.
    TransferRowState state = TransferRowState::Compute(task, {}, 0, 0);
    QCOMPARE(state.phase, int(PHASE_TRANSFERRING));
    QCOMPARE(state.countText, QStringLiteral("3/20"));
    QCOMPARE(state.currentText, QStringLiteral("第0集.mp4 ..."));
    QCOMPARE(state.currentTip.split(QLatin1Char('\n')).size(), 10);
    QVERIFY(state.currentTip.startsWith(QStringLiteral("第0集.mp4\n第1集.mp4\n")));
    QVERIFY(state.currentTip.endsWith(QStringLiteral("第9集.mp4")));

    // One task is changed step by step from here on, so each check builds on the lists left by the
    // one before. With a single name pending the " ..." disappears.
    task.pending.erase(task.pending.begin() + 1, task.pending.end());
    state = TransferRowState::Compute(task, {}, 0, 0);
    QCOMPARE(state.currentText, QStringLiteral("第0集.mp4"));

    task.status = TASK_STATUS_FOLDER_FINISHED;
    state = TransferRowState::Compute(task, {}, 0, 0);
    // The finished list still has three entries, so the left number has to come from the subfile
    // total once the folder is done.
    QCOMPARE(state.countText, QStringLiteral("20/20"));
    QVERIFY(state.currentText.isEmpty());
    QVERIFY(state.currentTip.isEmpty());

    // The lists are left filled on purpose of the check: for type 1 the count and the current name
    // must stay empty even so.
    task.type = 1;
    task.status = TASK_STATUS_TRANSFERRING;
    state = TransferRowState::Compute(task, {}, 0, 0);
    QVERIFY(state.countText.isEmpty());
    QVERIFY(state.currentText.isEmpty());
}

// ‖ then ▶ before the queue took the stop: the row shows the start look at
// once and the second click starts, behind the stop; the reverse likewise.
void TestTransferRowState::clickFollowsWhatWasAsked_data()
{
    // The mode is the look of the button: 0 offers the stop, 1 the start, and 2 belongs to a
    // finished task, where a click asks for nothing and the operation is 0.
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("operate");
    QTest::newRow("running, nothing asked") << 1 << 0 << 0 << OPERATE_STOP;
    QTest::newRow("running, stop not applied yet") << 1 << OPERATE_STOP << 1 << OPERATE_READY;
    // The stop asked for agrees with the status, so the result equals that of a stopped task with
    // nothing asked.
    QTest::newRow("stopped, stop in hand") << 2 << OPERATE_STOP << 1 << OPERATE_READY;
    QTest::newRow("stopped, nothing asked") << 2 << 0 << 1 << OPERATE_READY;
    QTest::newRow("stopped, start not applied yet") << 2 << OPERATE_READY << 0 << OPERATE_STOP;
    QTest::newRow("waiting, start applied") << 0 << OPERATE_READY << 0 << OPERATE_STOP;
    // A finished status wins over whatever was asked, so a late stop cannot bring back a start or
    // stop button.
    QTest::newRow("finished, stop came too late") << 8 << OPERATE_STOP << 2 << 0;
    QTest::newRow("folder finished, start asked") << 16 << OPERATE_READY << 2 << 0;
}

void TestTransferRowState::clickFollowsWhatWasAsked()
{
    QFETCH(int, status);
    QFETCH(int, asked);
    QFETCH(int, mode);
    QFETCH(int, operate);
    QCOMPARE(TransferRowState::ActionMode(status, asked), mode);
    // The expected mode is passed on here. It equals the computed one, because a failed QCOMPARE
    // above has already left the function.
    QCOMPARE(TransferRowState::ClickOperate(mode, status, asked), operate);
}

// Runs with a QCoreApplication and no display, which is enough while the row state is plain text
// and numbers. A test that creates a widget would need another main macro.
QTEST_GUILESS_MAIN(TestTransferRowState)
#include "tst_transferrowstate.moc"
