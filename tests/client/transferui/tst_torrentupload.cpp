/*
 * Runs the new-task dialog's torrent upload against a fake service. A torrent file is written to a
 * temporary folder and given to AddBtTask, which asks the web host for a folder id, the broker for
 * form parameters, posts the file to the bucket and gets the description from the offline host.
 * After that a modal window opens and blocks the call, so ReadWindow has to be set up before
 * AddBtTask. init sets the quota and clears the tasks before each test; cleanup brings back
 * routes, log and timeout.
 */
#include "client/api/CRequestHttps.h"
#include "client/core/SettingManager.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/transferui/LinkTaskUI.h"
#include "client/transferui/NewLinkTaskDialog.h"
#include "client/transferui/TorrentDetailList.h"
#include "client/transferui/TorrentDetailWnd.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CTipWindow.h"
#include "testing/fakeservice/FakeOfflineRoutes.h"
#include "testing/fakeservice/FakeTorrentFile.h"
#include "testing/fakeservice/FakeTorrentRoutes.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {
const QString kWeb = QString::fromLatin1(ServiceHosts::kWeb);
const QString kBroker = QString::fromLatin1(ServiceHosts::kUploadBroker);
const QString kOffline = QString::fromLatin1(ServiceHosts::kOfflineTask);
// Expected both when the web host does not answer and when the broker's answer lacks a host, so
// this text alone does not tell which step failed.
const QString kNetworkError = QStringLiteral("网络异常, 创建BT任务失败！");

// Gives an empty string while the toast is hidden, whatever its label holds, so comparing with
// QString() means "no toast on show".
QString ToastText(NewLinkTaskDialog &dialog)
{
    CTipWindow *toast = dialog.GetToast();
    return toast->isHidden() ? QString() : toast->findChild<QLabel *>()->text();
}

// One step of the upload as the fake saw it: "label path".
QString Step(const FakeRequest &request)
{
    return request.label + QLatin1Char(' ') + QString::fromLatin1(request.path);
}
} // namespace

class TestTorrentUpload : public QObject
{
    Q_OBJECT

    FakeApi m_api;
    // The folder and its files go away with the test object, so a path from WriteFile stays valid
    // for the whole run.
    QTemporaryDir m_dir;

    // Returns the full path, or an empty string if the file cannot be opened or is written only in
    // part. The QFile is destroyed on return, which flushes and closes it, so the dialog reads
    // complete content.
    QString WriteFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }

    // Four files, the second a pad file.
    QString WriteTorrent(const QString &fileName)
    {
        // All real files are wanted and the last lies in a subfolder. The pad at index 1 makes the
        // listed ids 0, 2, 3, so renumbering would show.
        return WriteFile(fileName,
                         FakeTorrentFile::Write(QStringLiteral("课程"),
                                                {{QStringLiteral("第一章.pdf"), 1000, 1},
                                                 {QStringLiteral("_____padding_file_0_"), 24, 0},
                                                 {QStringLiteral("第二章.pdf"), 2000, 1},
                                                 {QStringLiteral("习题/答案.zip"), 4000, 1}}));
    }

    // Both label and path must match exactly. Callers take first() without a check, so they do it
    // only where the step has surely been made, such as after AddBtTask succeeded.
    QList<FakeRequest> Requests(const QString &label, const QByteArray &path)
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : m_api.Service().Requests()) {
            if (request.label == label && request.path == path)
                found.append(request);
        }
        return found;
    }

    // The torrent window's entries ("id name"), then the window closes.
    static void ReadWindow(QStringList *entries, bool accept)
    {
        // The lambda runs later, while AddBtTask is blocked in the window, so the list behind the
        // pointer must live until then. The ids are read before the slot closes the window.
        // Accepting posts the task; cancelling leaves the upload and the description as the only
        // traffic.
        DialogTest::WhenModal<TorrentDetailWnd>([entries, accept](TorrentDetailWnd *window) {
            QStringList ids;
            window->GetList()->GetItemIds(&ids);
            *entries = ids;
            if (accept)
                window->on_download_clicked();
            else
                window->on_cancel_clicked();
        });
    }

    // Also drops the user's offline tasks, so a test that counts them sees just its own.
    void SetQuota(int left)
    {
        m_api.Service().Edit([left](FakeState &state) {
            state.Record(FakeApi::kUserId).offlineQuota = left;
            state.Record(FakeApi::kUserId).offlineTasks.clear();
            return 0;
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        QVERIFY(m_dir.isValid());
        WidgetFixture::UseFixedFont();
        CTipWindow::SetTiming({0, 600000, 600000, 0, 0});
        // No task file from an earlier run may be there when the first dialog opens.
        QFile::remove(SettingManager::GetInstance()->GetUserPath() + QStringLiteral("/linktask"));
    }

    // Runs before each test. The count of 100 is the base for the 99 checked in
    // acceptedWindowMarksTheTaskAdded; vipCodeAtTheDescription overrides it.
    void init() { SetQuota(100); }

    // Two sets of routes are registered again because tests replace handlers on the web host, the
    // broker and the bucket. The short timeout of the failures test has to go too, or later
    // uploads could run into it.
    void cleanup()
    {
        m_api.Service().ClearFaults();
        AddOfflineRoutes(m_api.Service());
        FakeTorrentRoutes::Register(m_api.Service());
        m_api.Service().ClearRequests();
        CRequestHttps::SetTimeoutMs(30000);
    }

    // Folder id, form parameters, form post, then the description; a name
    // with "&" and "=" stays one value; no cookie goes to object storage.
    void uploadsThenDescribes()
    {
        // Put unescaped into a form body, this name would end at "a" and add a second "target"
        // field. The checks on "filename", "target" and the field count catch that.
        const QString name = QStringLiteral("a&target=b 课程.torrent");
        const QString path = WriteTorrent(name);
        NewLinkTaskDialog dialog(nullptr);
        // The dialog already asks for the quota while it is built. Clearing the log here leaves
        // only the requests of the upload, which are compared as a whole below.
        m_api.Service().ClearRequests();
        QStringList entries;
        ReadWindow(&entries, false);
        QString error;
        // True although the window was cancelled: the return value tells that upload and
        // description worked, and IsBtTaskAdded tells whether a task came of it.
        QVERIFY(dialog.AddBtTask(path, error));
        QCOMPARE(error, QString());
        QVERIFY(!dialog.IsBtTaskAdded());
        QCOMPARE(ToastText(dialog), QString());
        // Pad entries are left out; the others keep their place in the list.
        QCOMPARE(entries, (QStringList{"0", "2", "3"}));

        QStringList steps;
        for (const FakeRequest &request : m_api.Service().Requests())
            steps.append(Step(request));
        // Compares the complete log, so an extra request or a changed order fails as well as a
        // missing one.
        QCOMPARE(steps,
                 (QStringList{kWeb + " /",
                              kBroker + " /3.0/sampleinitupload.php",
                              FakeTorrentRoutes::BucketHost() + " /",
                              kOffline + " /lixian/"}));
        const FakeRequest init = Requests(kBroker, "/3.0/sampleinitupload.php").first();
        QCOMPARE(init.form.value(QStringLiteral("filename")), name);
        QVERIFY(init.form.value(QStringLiteral("target")).startsWith(QLatin1String("U_1_")));
        // A name split at "&" would raise this number.
        QCOMPARE(init.form.size(), 4);

        const FakeRequest post = Requests(FakeTorrentRoutes::BucketHost(), "/").first();
        QVERIFY(post.Header("Cookie").isEmpty());
        QList<QByteArray> parts;
        for (const FakePart &part : post.parts)
            parts.append(part.name);
        // The order matters: object storage requires the file to be the last field of the form, so
        // a field added later has to go before it.
        QCOMPARE(parts,
                 (QList<QByteArray>{"name",
                                    "target",
                                    "key",
                                    "policy",
                                    "OSSAccessKeyId",
                                    "success_action_status",
                                    "callback",
                                    "signature",
                                    "file"}));
        QCOMPARE(QString::fromUtf8(post.parts.first().content), name);
        QFile torrentFile(path);
        QVERIFY(torrentFile.open(QIODevice::ReadOnly));
        // Byte for byte the same as on disk, so no text conversion touches the content on its way.
        QCOMPARE(post.parts.last().content, torrentFile.readAll());

        // The file is in the drive's torrent folder.
        const QString folder = init.form.value(QStringLiteral("target")).mid(4);
        // The lambda may capture by reference because Edit runs it and returns its result before
        // going on.
        const bool stored = m_api.Service().Edit([&](FakeState &state) {
            for (const FakeEntry &entry : state.Children(FakeApi::kUserId, folder.toLongLong())) {
                if (entry.name == name)
                    return true;
            }
            return false;
        });
        QVERIFY(stored);
    }

    void acceptedWindowMarksTheTaskAdded()
    {
        const QString path = WriteTorrent(QStringLiteral("接受.torrent"));
        NewLinkTaskDialog dialog(nullptr);
        // The dialog has read the quota by the time its constructor returns, so the drop to 99 can
        // be seen on the same object.
        QCOMPARE(dialog.GetQuotaInfo().surplus, 100);
        QStringList entries;
        ReadWindow(&entries, true);
        QString error;
        QVERIFY(dialog.AddBtTask(path, error));
        QVERIFY(dialog.IsBtTaskAdded());
        // The open dialog shows the quota the task used.
        QCOMPARE(dialog.GetQuotaInfo().surplus, 99);
        QVERIFY(dialog.GetQuotaLabel()->text().contains(QStringLiteral("剩99/")));
        const QList<FakeOfflineTask> tasks = m_api.Service().Edit(
            [](FakeState &state) { return state.Record(FakeApi::kUserId).offlineTasks; });
        QCOMPARE(tasks.size(), 1);
        // Comes from the name stored inside the torrent, not from the file name "接受.torrent".
        QCOMPARE(tasks.first().name, QStringLiteral("课程"));
    }

    // The web host says yes but gives no folder id. The upload goes on with nothing after the
    // "U_1_" prefix and still reaches the window with its three entries.
    void missingCidTargetsTheRoot()
    {
        m_api.Service().AddRoute(
            QStringLiteral("POST"), kWeb, "/", [](const FakeRequest &, FakeReply &r) {
                r.SetJson({{QStringLiteral("state"), true}});
            });
        const QString path = WriteTorrent(QStringLiteral("根.torrent"));
        NewLinkTaskDialog dialog(nullptr);
        QStringList entries;
        ReadWindow(&entries, false);
        QString error;
        QVERIFY(dialog.AddBtTask(path, error));
        const FakeRequest init = Requests(kBroker, "/3.0/sampleinitupload.php").first();
        QCOMPARE(init.form.value(QStringLiteral("target")), QStringLiteral("U_1_"));
        QCOMPARE(entries.size(), 3);
    }

    // "failing" selects the branch that spoils one step, and "error" is the text AddBtTask must
    // hand back. A refusal by the store passes on the store's own message; an answer that cannot
    // be parsed gives a text naming the step.
    void failures_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("error");
        QTest::newRow("folder id, no answer") << "web" << kNetworkError;
        QTest::newRow("folder id, not an object")
            << "web-array" << QStringLiteral("解析接收接口失败！");
        QTest::newRow("broker without host") << "broker-nohost" << kNetworkError;
        QTest::newRow("broker not an object")
            << "broker-array" << QStringLiteral("解析初始化上传接口失败！");
        QTest::newRow("store refuses") << "store-state" << QStringLiteral("存储失败");
        QTest::newRow("store error page") << "store-page" << QStringLiteral("解析上传接口失败！");
    }

    void failures()
    {
        QFETCH(QString, failing);
        QFETCH(QString, error);
        FakeService &service = m_api.Service();
        // Makes a route handler with a fixed body. The body is held by value since the handler
        // runs long after this call.
        auto answer = [](QByteArray body) {
            return [body](const FakeRequest &, FakeReply &r) {
                r.body = body;
            };
        };
        // Set for all rows, though only "web" hangs; it ends that row after 300 ms instead of 30
        // seconds.
        CRequestHttps::SetTimeoutMs(300);
        // One step is spoiled and those before it keep their normal routes. The last branch serves
        // "store-page". The bucket's routes are added with open access, in keeping with a post
        // that carries no cookie.
        if (failing == QLatin1String("web"))
            service.SetFault(QStringLiteral("POST"), kWeb, "/", FakeFault::Hanging());
        else if (failing == QLatin1String("web-array"))
            service.AddRoute(QStringLiteral("POST"), kWeb, "/", answer("[]"));
        else if (failing == QLatin1String("broker-nohost"))
            service.AddRoute(QStringLiteral("POST"),
                             kBroker,
                             "/3.0/sampleinitupload.php",
                             answer("{\"object\":\"x\"}"));
        else if (failing == QLatin1String("broker-array"))
            service.AddRoute(
                QStringLiteral("POST"), kBroker, "/3.0/sampleinitupload.php", answer("[]"));
        else if (failing == QLatin1String("store-state"))
            service.AddRoute(QStringLiteral("POST"),
                             FakeTorrentRoutes::BucketHost(),
                             "/",
                             answer(Json("{'state':false,'message':'存储失败'}")),
                             FakeService::Access::Open);
        else
            service.AddRoute(QStringLiteral("POST"),
                             FakeTorrentRoutes::BucketHost(),
                             "/",
                             answer("<html>gateway</html>"),
                             FakeService::Access::Open);
        const QString path = WriteTorrent(QStringLiteral("失败.torrent"));
        NewLinkTaskDialog dialog(nullptr);
        QString text;
        // No window handler is set up here: after a failed step the torrent window must not open,
        // and if it did it would block the test.
        QVERIFY(!dialog.AddBtTask(path, text));
        QCOMPARE(text, error);
        // A torrent that was not stored must not be described. Other requests may use the same
        // path, such as one for the quota, so only "ac=torrent" is ruled out and not the path.
        for (const FakeRequest &request : Requests(kOffline, "/lixian/"))
            QVERIFY(request.params.value(QStringLiteral("ac")) != QLatin1String("torrent"));
    }

    // Picked through "Any files": uploaded, then refused by the description.
    void notATorrentFailsAtTheDescription()
    {
        const QString path = WriteFile(QStringLiteral("notes.txt"), "plain text\n");
        NewLinkTaskDialog dialog(nullptr);
        // Set up before the click, because the slot blocks in the file picker until this handler
        // accepts it.
        DialogTest::WhenModal<QFileDialog>([path](QFileDialog *picker) {
            // Typed into the name box, as a user would.
            picker->setDirectory(QFileInfo(path).path());
            picker->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                ->setText(QFileInfo(path).fileName());
            // accept() is protected in QFileDialog; calling it by name through the meta-object
            // gets past that.
            QMetaObject::invokeMethod(picker, "accept");
        });
        dialog.on_add_bt_task_clicked();
        // One post to the bucket proves that the file was uploaded, so the failure belongs to the
        // description and not to an earlier step.
        QCOMPARE(Requests(FakeTorrentRoutes::BucketHost(), "/").size(), 1);
        QCOMPARE(ToastText(dialog), QStringLiteral("种子文件解析失败"));
        // The dialog was never shown, so it is the result of 0 that holds here: the failed torrent
        // did not accept the dialog.
        QVERIFY(dialog.isVisible() || dialog.result() == 0);
    }

    void vipCodeAtTheDescription()
    {
        // Replaces the 100 from init, and does so before the dialog is built and reads the quota.
        SetQuota(0);
        const QString path = WriteTorrent(QStringLiteral("配额.torrent"));
        NewLinkTaskDialog dialog(nullptr);
        bool noticed = false;
        DialogTest::WhenModal<CUpgrateVipDlg>([&noticed](CUpgrateVipDlg *notice) {
            // Without this flag the test could pass with no notice at all, since error stays empty
            // either way.
            noticed = true;
            notice->reject();
        });
        QString error;
        // A used-up quota counts as handled: the call returns true with an empty error because the
        // notice has already told the user. No task is added and no torrent window is expected.
        QVERIFY(dialog.AddBtTask(path, error));
        QVERIFY(noticed);
        QCOMPARE(error, QString());
        QVERIFY(!dialog.IsBtTaskAdded());
    }
};

VYN_TEST_MAIN(TestTorrentUpload)
#include "tst_torrentupload.moc"
