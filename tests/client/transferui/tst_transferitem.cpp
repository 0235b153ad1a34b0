#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CFileNode.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/shell/MainWindow.h"
#include "client/transferui/CTransferItem.h"
#include "client/transferui/CTransferListView.h"
#include "client/transferui/FileTransferUI.h"
#include "client/transferui/TransferUI.h"
#include "client/widgets/CCustomContainer.h"
#include "client/widgets/QStatusLabel.h"
#include "common/widgets/AppFont.h"
#include "common/widgets/CheckButton.h"
#include "testing/support/FakeApi.h"
#include "testing/support/StoreFixture.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"
#include "tests/client/shell/MainWindowTestStart.h"

#include <QLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QScopeGuard>
#include <QtTest>

class TestTransferItem : public QObject
{
    Q_OBJECT

    // The width of the download list as the main window lays it out at the
    // size it opens with on a 1920x1040 screen, made wider by so much; -1
    // when there is none.
    static int DownloadListWidth(int wider)
    {
        StartMainWindowTests();
        // The window's first requests go to the fake service.
        FakeApi api;
        if (!api.IsRunning())
            return -1;
        MainWindowEnvironment &env = MainWindow::Environment();
        env.availableGeometry = [] {
            return QRect(0, 0, 1920, 1040);
        };
        // The window's exit sequence runs when it goes; the process stays.
        env.terminate = [] {
        };
        const auto restore = qScopeGuard([&env] {
            env.availableGeometry = nullptr;
            env.terminate = nullptr;
        });
        MainWindow::ResetProcessStateForTest();
        MainWindow window;
        window.resize(window.width() + wider, window.height());
        window.show();
        window.ShowTransferPage();
        window.Transfers()->ShowDownloadPage();
        QCoreApplication::processEvents();
        auto *list = window.Transfers()->DownloadPage()->GetList()->findChild<QListWidget *>();
        return list && list->isVisible() ? list->width() : -1;
    }

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        DataCenter *center = DataCenter::GetInstance();
        center->SetLoginInfo({{"cookie", "UID=78;"}}, QStringLiteral("78"), 0);
        QCOMPARE(center->InitTransferData(), 0);
        QVERIFY(center->LoadTransfer(false));
        QVERIFY(center->LoadTransfer(true));
    }

    void cleanup() { SettingManager::GetInstance()->SetDownloadSpeed(0); }

    // The row reads the live record and the pending element's blocks from
    // the store, and the speed limit from the settings.
    void bindsToStoredTask()
    {
        DataCenter *center = DataCenter::GetInstance();
        TransferFileInfo task = StoreFixture::Task(QStringLiteral("row-1"), TRANSFER_DOWNLOAD);
        task.name = QStringLiteral("纪录片.mkv");
        task.status = TASK_STATUS_TRANSFERRING;
        task.filesize = 4000;
        task.loaded = 1000;
        task.checkprogress = 100;
        task.speed = 2;
        TransferElementInfo element = StoreFixture::Element(QStringLiteral("row-1-e"));
        element.filesize = 4000;
        element.downloadurl = QStringLiteral("http://dl.vyn.test/f");
        element.mergeprogress = 60;
        task.pending = {element};
        QVERIFY(center->SaveTaskInfo(false, task.taskid, task));
        QList<TransferBlockInfo> blocks;
        for (int b = 0; b < 2; ++b) {
            TransferBlockInfo block = StoreFixture::Block(
                QStringLiteral("row-1-b%1").arg(b), task.taskid, QStringLiteral("row-1-e"), b);
            block.loaded = 500;
            blocks.append(block);
        }
        center->ResetElementBlocks(false, task.taskid, element, blocks);
        SettingManager::GetInstance()->SetDownloadSpeed(524288);

        QListWidget list;
        list.resize(1000, 400);
        CTransferItem row(&list, 1000, 64, TRANSFER_DOWNLOAD);
        CFileNode node;
        node.SetId(task.taskid);
        node.SetName(task.name);
        node.SetType(1);
        row.SetItem(&node, TRANSFER_DOWNLOAD);
        QCOMPARE(row.GetId(), task.taskid);
        QCOMPARE(row.GetListItem()->data(Qt::UserRole).toString(), task.taskid);
        QCOMPARE(row.GetSecondLine()->GetData().toString(), task.taskid);
        QCOMPARE(row.GetCheckButton()->GetData().toString(), task.taskid);
        // 1000 of 4000 bytes in blocks: transferring, capped at the limit.
        QCOMPARE(row.GetSecondLine()->GetStatusText(), QStringLiteral("512KB/S"));
        QCOMPARE(row.GetProgress()->value(), 25);
        QCOMPARE(row.GetMode(), 0);

        // All bytes of both blocks in: the blocks are being merged.
        for (TransferBlockInfo &block : blocks)
            block.loaded = 2000;
        center->ResetElementBlocks(false, task.taskid, element, blocks);
        row.SetItem(&node, TRANSFER_DOWNLOAD);
        QCOMPARE(row.GetSecondLine()->GetStatusText(), QStringLiteral("分块合并中"));
        QCOMPARE(row.GetSecondLine()->GetDetailText(), QStringLiteral("进度:60/100"));
    }

    // A vanished task paints from an empty record: a waiting look.
    void vanishedTaskPaintsEmpty()
    {
        QListWidget list;
        CTransferItem row(&list, 1000, 64, TRANSFER_UPLOAD);
        CFileNode node;
        node.SetId(QStringLiteral("gone"));
        row.SetItem(&node, TRANSFER_UPLOAD);
        QCOMPARE(row.GetSecondLine()->GetStatusText(), QStringLiteral("等待传输"));
        QVERIFY(row.GetSize()->text().isEmpty());
        QVERIFY(row.GetProgress()->isHidden());
    }

    // Pooled rows are rebound: the bar stays once shown, the mode follows
    // the status and the link its text.
    void reboundRowKeepsBar()
    {
        QListWidget list;
        CTransferItem row(&list, 1000, 64, TRANSFER_UPLOAD);
        QVERIFY(row.GetProgress()->isHidden());
        TransferFileInfo task;
        task.status = TASK_STATUS_STOPPED;
        task.filesize = 100;
        task.loaded = 40;
        task.error = TRANSFER_ERROR_NO_SPACE;
        row.Paint(task, {});
        QVERIFY(!row.GetProgress()->isHidden());
        QCOMPARE(row.GetMode(), 1);
        QVERIFY(row.GetSecondLine()->IsLinkShown());
        QCOMPARE(row.GetSecondLine()->GetLinkText(), QStringLiteral("扩容"));
        QVERIFY(row.GetSecondLine()->IsError());

        task.status = TASK_STATUS_FILE_FINISHED;
        task.error = 0;
        row.Paint(task, {});
        QCOMPARE(row.GetMode(), 2);
        QCOMPARE(row.GetProgress()->value(), 100);
        QVERIFY(!row.GetSecondLine()->IsLinkShown());

        task = TransferFileInfo();
        row.Paint(task, {});
        QCOMPARE(row.GetMode(), 0);
        QVERIFY(!row.GetProgress()->isHidden());
        QCOMPARE(row.GetProgress()->value(), 0);
    }

    // The status column starts at the same place in every row, whatever
    // the size column has to say: a long size text does not push it right.
    void statusColumnKeepsItsPlace_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow list") << 640;
        QTest::newRow("wide list") << 1000;
    }

    void statusColumnKeepsItsPlace()
    {
        QFETCH(int, width);
        QListWidget list;
        list.resize(width, 400);
        const auto columnX = [&list, width](qint64 size, int type) {
            CTransferItem row(&list, width, 64, TRANSFER_UPLOAD);
            row.GetWidget()->resize(width, 64);
            TransferFileInfo task;
            task.type = type;
            task.status = type == 1 ? TASK_STATUS_FILE_FINISHED : TASK_STATUS_FOLDER_FINISHED;
            task.filesize = size;
            task.loaded = size;
            row.Paint(task, {});
            row.GetWidget()->layout()->activate();
            return row.GetProgress()->mapTo(row.GetWidget(), QPoint()).x();
        };
        const int folder = columnX(1024, 0);
        QCOMPARE(columnX(123456789012LL, 1), folder);
        QCOMPARE(columnX(5, 1), folder);
    }

    // A finished download of exactly 1 GiB shows both its sizes whole in the
    // program's font, in a list as wide as the main window's download list at
    // the size the window opens with, and in a wider window.
    void gibibyteSizesFit_data()
    {
        QTest::addColumn<int>("wider");
        QTest::newRow("main window as it opens") << 0;
        QTest::newRow("wider window") << 200;
    }

    void gibibyteSizesFit()
    {
        QFETCH(int, wider);
        const int width = DownloadListWidth(wider);
        QVERIFY(width > 0);
        SetApplicationFont();
        const auto restore = qScopeGuard([] { WidgetFixture::UseFixedFont(); });
        TransferFileInfo task
            = StoreFixture::Task(QStringLiteral("gib-%1").arg(width), TRANSFER_DOWNLOAD);
        task.name = QStringLiteral("系统镜像.iso");
        task.status = TASK_STATUS_FILE_FINISHED;
        task.filesize = qint64(1) << 30;
        task.loaded = task.filesize;
        QVERIFY(DataCenter::GetInstance()->SaveTaskInfo(false, task.taskid, task));
        CFileNode node;
        node.SetType(1);
        node.SetId(task.taskid);
        node.SetName(task.name);
        QListWidget list;
        list.resize(width, 400);
        CTransferItem row(&list, width, 64, TRANSFER_DOWNLOAD);
        row.GetWidget()->resize(width, 64);
        row.SetItem(&node, TRANSFER_DOWNLOAD);
        row.GetWidget()->layout()->activate();
        QLabel *size = row.GetSize();
        QCOMPARE(size->text(), QStringLiteral("1024.00M / 1024.00M"));
        const int needed = QFontMetrics(size->font()).horizontalAdvance(size->text());
        QVERIFY2(needed <= size->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(size->width())));
    }

    void selectionTicksBox()
    {
        QListWidget list;
        CTransferItem row(&list, 1000, 64, TRANSFER_DOWNLOAD);
        row.SetSelected(true);
        QVERIFY(row.GetCheckButton()->IsChecked());
        QVERIFY(row.IsSelected());
        row.SetSelected(false);
        QVERIFY(!row.GetCheckButton()->IsChecked());
    }
};

VYN_TEST_MAIN(TestTransferItem)
#include "tst_transferitem.moc"
