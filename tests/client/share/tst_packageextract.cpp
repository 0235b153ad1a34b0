/*
 * Runs the archive extraction dialog against a fake service, from opening an archive through
 * waiting, password entry and browsing to extracting into a drive folder or cancelling. The usual
 * path is OpenPackage, then Step to move the fake's preparation on, then a direct call of the
 * dialog's polling slot, so that a test does not wait for a timer. Results are read from the
 * dialog's mode, labels and timers, from the requests the fake recorded and from the fake's own
 * state. The fake service and the singletons live for the whole run, while init builds a new
 * dialog for each test and cleanup puts the shared settings back.
 */
#include "client/browser/CloudFolderPicker.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/records/CDirNode.h"
#include "client/share/CNetPackageExtractDialog.h"
#include "client/share/CNetPackageExtractView.h"
#include "client/widgets/CTipDialog.h"
#include "client/widgets/CTipMain.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CTipWindow.h"
#include "testing/fakeservice/FakeArchive.h"
#include "testing/fakeservice/FakeExtractRoutes.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/support/CompanionSenderStandIn.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <memory>

namespace {
using Dialog = CNetPackageExtractDialog;

// The replies a route gives in turn; the last one repeats.
void Script(FakeService &service,
            const QString &method,
            const QByteArray &path,
            QList<QByteArray> replies)
{
    // The handler outlives this call, so it shares ownership of the queue and the mutex. The
    // shared pointers also let the lambda change the queue, although its own captures are const.
    auto queue = std::make_shared<QList<QByteArray>>(replies);
    auto lock = std::make_shared<QMutex>();
    service.AddRoute(method,
                     FakeRouteHelpers::ApiLabel(),
                     path,
                     [queue, lock](const FakeRequest &, FakeReply &reply) {
                         QMutexLocker locked(lock.get());
                         // With replies {A, B} the first request takes A and leaves one element,
                         // so the second and later requests get B. The list must hold at least one
                         // reply, because first() on an empty list is invalid.
                         reply.body = queue->size() > 1 ? queue->takeFirst() : queue->first();
                     });
}

// The state reply nests the status under extract_status and carries a progress, while a push reply
// has the status directly in data and no progress.
QByteArray StateReply(int status, int progress = 0)
{
    return Json(QStringLiteral("{'state':true,'data':{'extract_status':{'unzip_status':%1,"
                               "'progress':%2}}}")
                    .arg(status)
                    .arg(progress)
                    .toUtf8());
}

QByteArray PushReply(int status)
{
    return Json(QStringLiteral("{'state':true,'data':{'unzip_status':%1}}").arg(status).toUtf8());
}

// Just files are listed. The folders 图片 and 深 exist through the paths of their files, and the
// listing tests expect them to appear as entries all the same.
QList<FakeArchive::Entry> SampleEntries()
{
    return {{QStringLiteral("图片/a.png"), false, "png bytes"},
            {QStringLiteral("图片/深/b.txt"), false, "deep"},
            {QStringLiteral("说明.txt"), false, QByteArray(5000, 'x')},
            {QStringLiteral("other.bin"), false, "other"}};
}
} // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each data row. A
// slot named like a test plus _data supplies its rows, and the functions above the slots are
// helpers that are not run by themselves.
class TestPackageExtract : public QObject
{
    Q_OBJECT

    FakeApi m_api;
    // Built in init and destroyed in cleanup, so mode, timers and selection never carry over from
    // one test to the next.
    std::unique_ptr<Dialog> m_dialog;
    // The first id is the target folder and reaches the service as to_pid. An empty list stands
    // for a picker closed without a choice.
    QStringList m_picked; // what the picker answers
    // Tells a picker that ran and gave no folder from one that never opened; in both cases no
    // extraction starts.
    int m_pickerRuns = 0;

    // The pick code returned here is what OpenPackage and the extraction requests use to name the
    // archive.
    QString AddArchive(const QString &name, const QByteArray &bytes, qint64 parent = 0)
    {
        return m_api.PickCode(m_api.AddFile(name, bytes, parent));
    }

    // Without a password the dialog goes straight to Preparing; with one it stops at Password
    // first.
    QString ZipArchive(const QString &password = QString())
    {
        return AddArchive(QStringLiteral("资料.zip"),
                          FakeArchive::Write(SampleEntries(), FakeArchive::Format::Zip, password));
    }

    // Two steps finish the preparation of the small archives used here: a poll after the first
    // shows 50%, a poll after the second shows the contents. The dialog notices nothing until it
    // asks for the state again.
    void Step()
    {
        m_api.Service().Edit([](FakeState &state) {
            FakeExtract::Step(state, FakeApi::kUserId);
            return 0;
        });
    }

    // Edit hands back what its lambda returns, so the change is complete when this function
    // returns; the 0 is not used.
    void EditRecord(const std::function<void(FakeUserRecord &)> &edit)
    {
        m_api.Service().Edit([&](FakeState &state) {
            edit(state.Record(FakeApi::kUserId));
            return 0;
        });
    }

    // Opens the archive and brings the dialog to its contents.
    void OpenReady(const QString &pickCode)
    {
        // A failed check in this helper returns from the helper alone, and the calling test
        // carries on with its next line.
        QString error;
        QVERIFY(m_dialog->OpenPackage(QStringLiteral("资料.zip"), pickCode, &error));
        QCOMPARE(m_dialog->GetMode(), int(Dialog::Preparing));
        Step();
        Step();
        m_dialog->OnGetExtractState();
        QCOMPARE(m_dialog->GetMode(), int(Dialog::Contents));
    }

    // Reads the entries loaded into the view's node, in their order, so the result grows as
    // further batches arrive and does not depend on what is scrolled into sight.
    QStringList ShownNames()
    {
        QStringList names;
        for (const CNode *entry : m_dialog->GetView()->GetNode().GetChildren())
            names.append(entry->GetName());
        return names;
    }

    // Looks the label up by its object name and reads its text; whether the toast is visible at
    // that moment is not checked.
    QString Toast() const
    {
        return m_dialog->GetToast()->findChild<QLabel *>(QStringLiteral("label"))->text();
    }

    // Joins the texts of all labels with a bar, so callers can search for a message without
    // knowing which label carries it.
    QString TipText() const
    {
        const auto labels = m_dialog->GetTipDialog()->findChildren<QLabel *>();
        QStringList texts;
        for (const QLabel *label : labels)
            texts.append(label->text());
        return texts.join(QLatin1Char('|'));
    }

    qint64 AddFolder(const QString &name) { return m_api.AddFolder(name); }

    // name -> content of the drive below a folder, folders as "<folder>".
    QMap<QString, QByteArray> DriveBelow(qint64 folder, const QString &prefix = QString())
    {
        QMap<QString, QByteArray> found;
        // The children are copied out before the loop starts, so the recursive call below enters
        // Edit after the outer Edit has returned and never from inside it.
        const QList<FakeEntry> children = m_api.Service().Edit(
            [folder](FakeState &state) { return state.Children(FakeApi::kUserId, folder); });
        for (const FakeEntry &child : children) {
            const QString path = prefix + child.name;
            found.insert(path, child.folder ? QByteArray("<folder>") : child.content);
            if (!child.folder)
                continue;
            // The path so far becomes the prefix one level down: x.png inside 照片 is stored under
            // "照片/x.png", next to the entry "照片" for the folder itself.
            const QMap<QString, QByteArray> below = DriveBelow(child.id, path + QLatin1Char('/'));
            for (auto it = below.cbegin(); it != below.cend(); ++it)
                found.insert(it.key(), it.value());
        }
        return found;
    }

    void Tick(const char *slot, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QMetaObject::invokeMethod(m_dialog.get(), slot);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        WidgetFixture::UseFixedFont();
        // Set once for the run, because the setting belongs to a singleton and cleanup does not
        // touch it.
        SettingManager::GetInstance()->SetUseHttps(false);
        // Starts from the default timings and shortens the slide-in alone.
        CTipWindow::Timing timing;
        timing.slideIn = 1;
        CTipWindow::SetTiming(timing);
    }

    void init()
    {
        m_dialog = std::make_unique<Dialog>(nullptr);
        m_picked.clear();
        m_pickerRuns = 0;
        // The function reads m_picked when the picker is asked for, not here, so a test may set
        // its answer at any point before it confirms.
        CloudFolderPicker::SetPickerForTest([this](QWidget *) {
            ++m_pickerRuns;
            return m_picked;
        });
    }

    // Runs after a failed test too. The dialog goes first, so that its timers can send nothing
    // while routes, faults and records are being put back.
    void cleanup()
    {
        m_dialog.reset();
        // The installed function holds a pointer to this object, so it is replaced by an empty one
        // after each test.
        CloudFolderPicker::SetPickerForTest({});
        m_api.Service().ClearFaults();
        // Registers the normal extraction routes again, so replies set up with Script do not reach
        // the next test.
        AddExtractRoutes(m_api.Service());
        // Several tests compare exact request counts, which hold only if the record of requests
        // starts out empty.
        m_api.Service().ClearRequests();
        // Undoes the small batch size of laterBatchesAppend and the filled-up storage of
        // spaceUsedUpShowsTheStorageNotice.
        EditRecord([](FakeUserRecord &record) {
            record.extractBatch = 500;
            record.profile.spaceUsedExtra = 0;
        });
        // extractionEndToEnd leaves a folder listing in this cache if it fails before the
        // extraction ends.
        DataCenter::GetInstance()->ClearDirNodes();
    }

    void statusScripts_data()
    {
        // The states answer GET and the pushes answer POST on the same path. The rows fix which
        // replies open the window at all, and in which mode, and which make OpenPackage return
        // false with an error text.
        QTest::addColumn<QList<QByteArray>>("states");
        QTest::addColumn<QList<QByteArray>>("pushes");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("status");
        // For rows whose outcome the state reply or its refusal already decides. The 99 is used as
        // a status nowhere else in the table, and it keeps the list from being empty, which Script
        // needs.
        const QList<QByteArray> noPush{PushReply(99)};
        QTest::newRow("ready") << QList<QByteArray>{StateReply(4)} << noPush << true << ""
                               << int(Dialog::Contents) << "";
        // A push reply has no progress field, so the 30 in the expected text has to come from a
        // state reply.
        QTest::newRow("0, pushed: preparing")
            << QList<QByteArray>{StateReply(0, 30)} << QList<QByteArray>{PushReply(1)} << true << ""
            << int(Dialog::Preparing) << "正在为你云解压，请稍等(30%)";
        QTest::newRow("pushed: password")
            << QList<QByteArray>{StateReply(0)} << QList<QByteArray>{PushReply(6)} << true << ""
            << int(Dialog::Password) << "该压缩包已设置密码保护，输入密码后才能进行云解压";
        // A state of 2 does not fail at once but leads to a push; the failure text appears when
        // the push answers 2 as well.
        QTest::newRow("2, pushed, 2 again")
            << QList<QByteArray>{StateReply(2)} << QList<QByteArray>{PushReply(2)} << true << ""
            << int(Dialog::Failed) << "云解压失败，请确认压缩包是否正常";
        // A 0 from the state leads to a push, but a 0 from the push ends in Failed with an empty
        // text.
        QTest::newRow("0 after a push")
            << QList<QByteArray>{StateReply(0)} << QList<QByteArray>{PushReply(0)} << true << ""
            << int(Dialog::Failed) << "";
        QTest::newRow("3 first") << QList<QByteArray>{StateReply(3)} << noPush << true << ""
                                 << int(Dialog::Failed) << "推送失败，请再次尝试";
        // The same 7 has two outcomes: from a push it opens a failed window, from the first state
        // reply, in the loop below, it keeps the window from opening.
        QTest::newRow("pushed: 7")
            << QList<QByteArray>{StateReply(0)} << QList<QByteArray>{PushReply(7)} << true << ""
            << int(Dialog::Failed) << "暂时不支持该后缀文件解压";
        // When the service refuses the push, its own message becomes the status text.
        QTest::newRow("push refused") << QList<QByteArray>{StateReply(0)}
                                      << QList<QByteArray>{Json("{'state':false,'message':'忙'}")}
                                      << true << "" << int(Dialog::Failed) << "忙";
        // These states make OpenPackage return false and hand their text back through the error
        // argument. The expected text comes from GetStatusText itself, and statusTexts checks that
        // function against literal strings.
        for (int status : {5, 7, 8, -1}) {
            QTest::newRow(qPrintable(QStringLiteral("state %1").arg(status)))
                << QList<QByteArray>{StateReply(status)} << noPush << false
                << Dialog::GetStatusText(status) << int(Dialog::NotShown) << "";
        }
        QTest::newRow("state refused")
            << QList<QByteArray>{Json("{'state':false,'message':'文件不存在'}")} << noPush << false
            << "文件不存在" << int(Dialog::NotShown) << "";
        // A reply that cannot be parsed carries no message from the service, so a fixed text is
        // expected here instead.
        QTest::newRow("state not JSON")
            << QList<QByteArray>{QByteArray("<html>")} << noPush << false << "解析接收接口失败！"
            << int(Dialog::NotShown) << "";
    }

    void statusScripts()
    {
        QFETCH(QList<QByteArray>, states);
        QFETCH(QList<QByteArray>, pushes);
        QFETCH(bool, opened);
        QFETCH(QString, error);
        QFETCH(int, mode);
        QFETCH(QString, status);
        Script(m_api.Service(), QStringLiteral("GET"), "/pc/ufile/push_extract", states);
        Script(m_api.Service(), QStringLiteral("POST"), "/pc/ufile/push_extract", pushes);
        // The row that ends in Contents also loads a listing. No archive was added for the pick
        // code pc1, so the listing has to be scripted as well.
        Script(m_api.Service(),
               QStringLiteral("GET"),
               "/pc/ufile/extract_info",
               {Json("{'state':true,'data':{'list':[],'paths':[{'file_name':'文件'}]}}")});
        // Starting from a text that no row expects shows that OpenPackage clears the error when it
        // succeeds, rather than leaving it as it was.
        QString text = QStringLiteral("unset");
        QCOMPARE(m_dialog->OpenPackage(QStringLiteral("a.zip"), QStringLiteral("pc1"), &text),
                 opened);
        QCOMPARE(text, opened ? QString() : error);
        QCOMPARE(m_dialog->GetMode(), mode);
        // The status label is compared in the modes that use it; a window that did not open and
        // one that lists contents are left out.
        if (mode != Dialog::NotShown && mode != Dialog::Contents)
            QCOMPARE(m_dialog->GetStatusLabelText(), status);
        // The timer pointer is checked first because it can still be null when polling never
        // began. Polling must be active in Preparing and in no other mode.
        QCOMPARE(m_dialog->GetStateTimer() && m_dialog->GetStateTimer()->isActive(),
                 mode == Dialog::Preparing);
    }

    // The values 5, 8 and -1 share the text for an unknown status, while 4, the ready status, has
    // an empty one.
    void statusTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << 2 << "云解压失败，请确认压缩包是否正常";
        QTest::newRow("3") << 3 << "推送失败，请再次尝试";
        QTest::newRow("5") << 5 << "云解压状态码未知";
        QTest::newRow("7") << 7 << "暂时不支持该后缀文件解压";
        QTest::newRow("8") << 8 << "云解压状态码未知";
        QTest::newRow("-1") << -1 << "云解压状态码未知";
        QTest::newRow("4") << 4 << "";
    }

    void statusTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QCOMPARE(Dialog::GetStatusText(status), text);
    }

    void preparationIsPolledUntilReady()
    {
        const QString pickCode = ZipArchive();
        QString error;
        QVERIFY(m_dialog->OpenPackage(QStringLiteral("资料.zip"), pickCode, &error));
        QCOMPARE(m_dialog->GetMode(), int(Dialog::Preparing));
        // The timer has to be running, but the test calls its slot by hand so that each poll falls
        // exactly after a Step.
        QVERIFY(m_dialog->GetStateTimer()->isActive());
        Step();
        m_dialog->OnGetExtractState();
        QCOMPARE(m_dialog->GetStatusLabelText(), QStringLiteral("正在为你云解压，请稍等(50%)"));
        Step();
        m_dialog->OnGetExtractState();
        QCOMPARE(m_dialog->GetMode(), int(Dialog::Contents));
        // Reaching the contents must end the polling, otherwise state requests would go on while
        // the user browses.
        QVERIFY(!m_dialog->GetStateTimer()->isActive());
        QCOMPARE(m_dialog->size(), QSize(700, 600));
        // The folder comes first, and the files keep their order in the archive.
        QCOMPARE(ShownNames(), (QStringList{"图片", "说明.txt", "other.bin"}));
    }

    void unsupportedArchiveDoesNotOpen()
    {
        const QString pickCode = AddArchive(QStringLiteral("坏.rar"), "Rar!\x1a\x07 nothing");
        QString error;
        // OpenPackage returns true here although the archive cannot be extracted, since the window
        // opens to show the failure.
        QVERIFY(m_dialog->OpenPackage(QStringLiteral("坏.rar"), pickCode, &error));
        // The push answers 7: a failed window, not a toast.
        QCOMPARE(m_dialog->GetMode(), int(Dialog::Failed));
        QCOMPARE(m_dialog->GetStatusLabelText(), QStringLiteral("暂时不支持该后缀文件解压"));
        // Opened again, the state itself says 7: nothing opens.
        Dialog again(nullptr);
        QVERIFY(!again.OpenPackage(QStringLiteral("坏.rar"), pickCode, &error));
        QCOMPARE(error, QStringLiteral("暂时不支持该后缀文件解压"));
    }

    void passwordIsAskedFor()
    {
        const QString pickCode = ZipArchive(QStringLiteral("p@ss word"));
        QString error;
        QVERIFY(m_dialog->OpenPackage(QStringLiteral("资料.zip"), pickCode, &error));
        QCOMPARE(m_dialog->GetMode(), int(Dialog::Password));
        // An empty password sends nothing.
        m_api.Service().ClearRequests();
        m_dialog->OnReturnPressed();
        QCOMPARE(Toast(), QStringLiteral("请填写密码"));
        QVERIFY(m_api.RequestsTo(QStringLiteral("POST"), "/pc/ufile/push_extract").isEmpty());
        // A wrong password leaves the dialog in Password mode, so another one can be entered in
        // the same window.
        m_dialog->GetPasswordEdit()->setText(QStringLiteral("wrong"));
        m_dialog->OnConfirmBtnClicked();
        QCOMPARE(m_dialog->GetMode(), int(Dialog::Password));
        QCOMPARE(Toast(), QStringLiteral("密码错误, 请重新输入"));
        m_dialog->GetPasswordEdit()->setText(QStringLiteral("p@ss word"));
        // A real key press goes through the edit's connection to the dialog, which calling the
        // slot directly would bypass.
        QTest::keyClick(m_dialog->GetPasswordEdit(), Qt::Key_Return);
        // The wrong password was pushed too, so the accepted one is the last request.
        const FakeRequest push
            = m_api.RequestsTo(QStringLiteral("POST"), "/pc/ufile/push_extract").last();
        // The @ becomes %40 and the space %20, not a plus sign.
        QVERIFY(push.plainBody.endsWith("&secret=p%40ss%20word"));
        // Accepted: the preparing view shows while the polling runs until the
        // contents are ready.
        const auto preparing = [this](const QString &status) {
            QCOMPARE(m_dialog->GetMode(), int(Dialog::Preparing));
            QCOMPARE(m_dialog->GetStatusLabelText(), status);
            // isHidden asks whether the edit itself was hidden. isVisible would also be false
            // merely because the window around it is not shown.
            QVERIFY(m_dialog->GetPasswordEdit()->isHidden());
            QVERIFY(m_dialog->GetStateTimer()->isActive());
        };
        // No Step has run since the password was accepted, so the progress is still 0.
        preparing(QStringLiteral("正在为你云解压，请稍等(0%)"));
        Step();
        m_dialog->OnGetExtractState();
        preparing(QStringLiteral("正在为你云解压，请稍等(50%)"));
        Step();
        m_dialog->OnGetExtractState();
        QCOMPARE(m_dialog->GetMode(), int(Dialog::Contents));
        QCOMPARE(ShownNames(), (QStringList{"图片", "说明.txt", "other.bin"}));
    }

    void foldersAndBreadcrumb()
    {
        OpenReady(ZipArchive());
        CNetPackageExtractView *view = m_dialog->GetView();
        view->OpenItem(QStringLiteral("图片"));
        QCOMPARE(ShownNames(), (QStringList{"深", "a.png"}));
        view->OpenItem(QStringLiteral("深"));
        QCOMPARE(ShownNames(), QStringList{"b.txt"});
        // The path counts the top level: 文件, 图片, 深. Its positions, as text, are what OnPathClicked
        // takes, so "1" goes back to 图片 and "0" to the top.
        QCOMPARE(view->GetPath().size(), 3);
        QCOMPARE(view->GetPath().at(2).second, QStringLiteral("深"));
        view->OnPathClicked(QStringLiteral("1"));
        QCOMPARE(ShownNames(), (QStringList{"深", "a.png"}));
        view->OnPathClicked(QStringLiteral("0"));
        QCOMPARE(ShownNames(), (QStringList{"图片", "说明.txt", "other.bin"}));
        // The same folder again while nothing remains fetches nothing.
        m_api.Service().ClearRequests();
        // An empty name together with the path 文件 means the top level, which is already on show.
        view->SetNavPositon(QString(), QStringLiteral("文件"));
        QVERIFY(m_api.RequestsTo(QStringLiteral("GET"), "/pc/ufile/extract_info").isEmpty());
    }

    void laterBatchesAppend()
    {
        // Fifty entries in batches of 20 load as 20, 40 and 50. The first batch comes with
        // opening, the next two ask with the markers 20 and 40.
        EditRecord([](FakeUserRecord &record) { record.extractBatch = 20; });
        QList<FakeArchive::Entry> entries;
        for (int i = 0; i < 50; ++i)
            entries.append({QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), false, "x"});
        // Shown before opening because the scroll range checked below depends on a view that has
        // its real size, and Qt holds back resize events for hidden widgets.
        m_dialog->show();
        OpenReady(AddArchive(QStringLiteral("多.zip"),
                             FakeArchive::Write(entries, FakeArchive::Format::Zip)));
        CNetPackageExtractView *view = m_dialog->GetView();
        QCOMPARE(ShownNames().size(), 20);
        QVERIFY(view->HasMore());
        QCOMPARE(view->GetNextMarker(), QStringLiteral("20"));
        // Selected before the later batches arrive; the check further down proves that appending
        // entries keeps the selection.
        view->SetItemSelected(QStringLiteral("f00.txt"), true);
        // An empty name matches any scroll bar, and the option limits the search to the view's own
        // children, leaving out bars nested deeper.
        auto *bar = view->findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(bar->maximum() > 0);
        // Scrolling to half of the range or less fetches nothing.
        view->OnScrollTo(bar->maximum() / 2);
        QCOMPARE(ShownNames().size(), 20);
        // The maximum is read again for every scroll, because appended entries can enlarge the
        // range.
        view->OnScrollTo(bar->maximum());
        QCOMPARE(ShownNames().size(), 40);
        view->OnScrollTo(bar->maximum());
        QCOMPARE(ShownNames().size(), 50);
        QVERIFY(!view->HasMore());
        QCOMPARE(view->GetSelectedIds(), QStringList{"f00.txt"});
        const QList<FakeRequest> batches
            = m_api.RequestsTo(QStringLiteral("GET"), "/pc/ufile/extract_info");
        QCOMPARE(batches.size(), 3);
        QCOMPARE(batches.last().params.value(QStringLiteral("next_marker")), QStringLiteral("40"));
        // Nothing remains: a further scroll fetches nothing.
        view->OnScrollTo(bar->maximum());
        QCOMPARE(m_api.RequestsTo(QStringLiteral("GET"), "/pc/ufile/extract_info").size(), 3);
    }

    // More entries remain when has_file is the text 'true'. A JSON boolean true does not count, so
    // a parser that accepted both would fail the second row.
    void hasFileReading_data()
    {
        QTest::addColumn<QByteArray>("hasFile");
        QTest::addColumn<bool>("more");
        QTest::newRow("text true") << QByteArray("'true'") << true;
        QTest::newRow("boolean true") << QByteArray("true") << false;
        QTest::newRow("text false") << QByteArray("'false'") << false;
    }

    void hasFileReading()
    {
        QFETCH(QByteArray, hasFile);
        QFETCH(bool, more);
        CDirNode node;
        QString marker;
        // Starts as the opposite of the expected value, so the test fails if the parser leaves it
        // untouched.
        bool has = !more;
        QString error;
        QVERIFY(CNetPackageExtractView::ParseGetExtractInfoResp(
            Json("{'state':true,'data':{'next_marker':'m1','has_file':" + hasFile
                 + ",'list':[{'file_name':'d','file_category':0},{'file_name':'a.txt',"
                   "'file_category':1,'size':12,'ico':'txt'}],'paths':[{'file_name':'文件'}]}}"),
            &node,
            &marker,
            &has,
            &error));
        QCOMPARE(has, more);
        QCOMPARE(marker, QStringLiteral("m1"));
        QCOMPARE(node.GetChildren().size(), 2);
        // The entry d has neither size nor ico, which shows that the parser accepts entries
        // without them.
        QCOMPARE(node.GetChildren().at(0)->GetType(), 0);
        QCOMPARE(node.GetChildren().at(1)->GetSize(), qint64(12));
        QCOMPARE(node.GetChildren().at(1)->GetFileExt(), QStringLiteral("txt"));
        // The reply gives a name alone for the path entry; the "0" is its position in the path.
        QCOMPARE(node.GetPath().first().first, QStringLiteral("0"));
    }

    void namesArePercentEncoded()
    {
        // Slashes, ampersands and equals signs inside a name are encoded, as a raw & or = would
        // split the query into other parameters. The slash between the parts of paths becomes %2F
        // too.
        const QString query = CNetPackageExtractView::ExtractInfoQuery(QStringLiteral("pc9"),
                                                                       QStringLiteral("3"),
                                                                       QStringLiteral("a/b&c=d"),
                                                                       QStringLiteral("文件/x y"));
        QCOMPARE(
            query,
            QStringLiteral("?pick_code=pc9&page_count=999&next_marker=3&file_name=a%2Fb%26c%3Dd"
                           "&paths=%E6%96%87%E4%BB%B6%2Fx%20y"));
        // The same rule through a whole round trip: the fake can list k=v.txt only if the folder
        // name arrives as R&D and is not cut off at the ampersand.
        OpenReady(AddArchive(QStringLiteral("符号.zip"),
                             FakeArchive::Write({{QStringLiteral("R&D/k=v.txt"), false, "kv"}},
                                                FakeArchive::Format::Zip)));
        m_dialog->GetView()->OpenItem(QStringLiteral("R&D"));
        QCOMPARE(ShownNames(), QStringList{"k=v.txt"});
        const FakeRequest request
            = m_api.RequestsTo(QStringLiteral("GET"), "/pc/ufile/extract_info").last();
        QVERIFY(FakeApi::PlainQuery(request).contains("file_name=R%26D"));
    }

    void nothingTickedOpensNoPicker()
    {
        OpenReady(ZipArchive());
        // Without a selection the dialog stops at the toast, before the picker is asked.
        m_dialog->OnConfirmBtnClicked();
        QCOMPARE(Toast(), QStringLiteral("请选择文件(夹)"));
        QCOMPARE(m_pickerRuns, 0);
        // A picker closed without a folder starts nothing.
        m_dialog->GetView()->SetItemSelected(QStringLiteral("other.bin"), true);
        m_dialog->OnConfirmBtnClicked();
        QCOMPARE(m_pickerRuns, 1);
        QVERIFY(m_api.RequestsTo(QStringLiteral("POST"), "/pc/ufile/add_extract_file").isEmpty());
    }

    void extractionEndToEnd_data()
    {
        QTest::addColumn<QString>("password");
        // The empty password writes an unprotected archive and makes the test skip the password
        // step.
        QTest::newRow("zip") << QString();
        QTest::newRow("password zip") << QStringLiteral("秘密123");
    }

    void extractionEndToEnd()
    {
        QFETCH(QString, password);
        // skip.txt is never ticked, so its absence from the target shows that just the chosen
        // entries were extracted.
        const QList<FakeArchive::Entry> entries{{QStringLiteral("照片/x.png"), false, "pixels"},
                                                {QStringLiteral("照片/y.txt"), false, "why"},
                                                {QStringLiteral("readme.md"), false, "# read"},
                                                {QStringLiteral("skip.txt"), false, "no"}};
        const QString pickCode
            = AddArchive(QStringLiteral("包.zip"),
                         FakeArchive::Write(entries, FakeArchive::Format::Zip, password));
        const qint64 target = AddFolder(QStringLiteral("解压目标"));
        // Puts a listing of the still empty target folder into the cache. The extraction adds
        // files there, so the listing would be out of date afterwards and has to be gone at the
        // end.
        CDirNode cached;
        cached.SetId(QString::number(target));
        cached.SetPageSize(100);
        cached.SetTotalCount(0);
        cached.SetPage(0);
        DataCenter::GetInstance()->SetDirNode(cached);
        QString error;
        QVERIFY(m_dialog->OpenPackage(QStringLiteral("包.zip"), pickCode, &error));
        if (!password.isEmpty()) {
            QCOMPARE(m_dialog->GetMode(), int(Dialog::Password));
            m_dialog->GetPasswordEdit()->setText(password);
            m_dialog->OnConfirmBtnClicked();
        }
        Step();
        Step();
        m_dialog->OnGetExtractState();
        QCOMPARE(m_dialog->GetMode(), int(Dialog::Contents));
        m_dialog->GetView()->SetItemSelected(QStringLiteral("照片"), true);
        m_dialog->GetView()->SetItemSelected(QStringLiteral("readme.md"), true);
        m_picked = QStringList{QString::number(target), QStringLiteral("0")};
        m_dialog->OnConfirmBtnClicked();
        const FakeRequest start
            = m_api.RequestsTo(QStringLiteral("POST"), "/pc/ufile/add_extract_file").last();
        // Ticked folders and ticked files travel in separate fields of the request.
        QCOMPARE(start.form.value(QStringLiteral("extract_dir")), QStringLiteral("照片"));
        QCOMPARE(start.form.value(QStringLiteral("extract_file")), QStringLiteral("readme.md"));
        QCOMPARE(start.form.value(QStringLiteral("paths")), QStringLiteral("文件"));
        QCOMPARE(start.form.value(QStringLiteral("to_pid")), QString::number(target));
        QVERIFY(m_dialog->GetProgressTimer()->isActive());
        // isVisibleTo tells whether the tip would show if the dialog did, so the check holds even
        // when the dialog is not on screen.
        QVERIFY(m_dialog->GetTipDialog()->isVisibleTo(m_dialog.get()));
        QVERIFY(TipText().contains(QStringLiteral("尊贵的VIP会员，文件正在解压中...")));
        // No Step is needed here: the first progress poll reports 50% and the second finds the
        // extraction finished.
        m_dialog->OnGetExtractProgress();
        QVERIFY(TipText().contains(QStringLiteral("尊贵的VIP会员，文件正在解压中(50%)")));
        m_dialog->OnGetExtractProgress();
        QVERIFY(!m_dialog->GetProgressTimer()->isActive());
        QCOMPARE(Toast(), QStringLiteral("尊贵的VIP会员，已为你成功解压文件!"));
        CDirNode out;
        // The -1 means that the cache holds no listing for the target any more.
        QCOMPARE(DataCenter::GetInstance()->GetDirNode(QString::number(target), &out), -1);
        const QMap<QString, QByteArray> expected{{"照片", "<folder>"},
                                                 {"照片/x.png", "pixels"},
                                                 {"照片/y.txt", "why"},
                                                 {"readme.md", "# read"}};
        // Comparing whole maps also catches files that should not be there; the map sorts its
        // keys, so the order above does not matter.
        QCOMPARE(DriveBelow(target), expected);
    }

    void progressStopsOnlyAtHundred_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("polling");
        QTest::newRow("99") << 99 << true;
        QTest::newRow("100") << 100 << false;
    }

    void progressStopsOnlyAtHundred()
    {
        QFETCH(int, percent);
        QFETCH(bool, polling);
        OpenReady(ZipArchive());
        m_dialog->GetView()->SetItemSelected(QStringLiteral("other.bin"), true);
        m_picked = QStringList{QStringLiteral("0")};
        m_dialog->OnConfirmBtnClicked();
        // Replaces the progress reply after the extraction has started. The start request is a
        // POST on the same path and keeps its normal route.
        Script(
            m_api.Service(),
            QStringLiteral("GET"),
            "/pc/ufile/add_extract_file",
            {Json(QStringLiteral("{'state':true,'data':{'percent':%1}}").arg(percent).toUtf8())});
        m_dialog->OnGetExtractProgress();
        QCOMPARE(m_dialog->GetProgressTimer()->isActive(), polling);
        if (polling)
            QVERIFY(TipText().contains(QStringLiteral("(99%)")));
    }

    void spaceUsedUpShowsTheStorageNotice()
    {
        OpenReady(ZipArchive());
        // The storage is filled after the archive is open, so the shortage is met when the
        // extraction starts and not while opening.
        EditRecord([](FakeUserRecord &record) {
            record.profile.spaceUsedExtra = record.profile.spaceTotal;
        });
        m_dialog->GetView()->SetItemSelected(QStringLiteral("other.bin"), true);
        m_picked = QStringList{QStringLiteral("0")};
        QString heading;
        // Has to be set up before the click, because the notice is modal and the click does not
        // return until something closes it. The texts are copied out while the notice still
        // exists.
        DialogTest::WhenModal<CUpgrateVipDlg>([&heading](CUpgrateVipDlg *notice) {
            heading = notice->windowTitle();
            for (const QLabel *label : notice->findChildren<QLabel *>())
                heading += QLatin1Char('|') + label->text();
            notice->reject();
        });
        m_dialog->OnConfirmBtnClicked();
        QVERIFY2(heading.contains(QStringLiteral("存储空间不足")), qPrintable(heading));
        // The timer must not exist at all, which shows that no extraction began; a merely stopped
        // timer would mean that one had.
        QVERIFY(!m_dialog->GetProgressTimer());
    }

    void closingTheTipCancels()
    {
        OpenReady(ZipArchive());
        m_dialog->GetView()->SetItemSelected(QStringLiteral("说明.txt"), true);
        m_picked = QStringList{QStringLiteral("0")};
        m_dialog->OnConfirmBtnClicked();
        const int id = m_dialog->GetExtractId();
        QVERIFY(id > 0);
        // The document viewer is told to close this extraction's appeal page.
        struct Appeals : CompanionSenderStandIn
        {
            QStringList sent;
            // What arrives here is the extraction id as text, whatever the parameter is called.
            void SendExitAppeal(QString pickCode) override { sent.append(pickCode); }
        } appeals;
        // Closing the tip sends the first cancel request at once; the two calls of OnCancelExtract
        // below add the second and third, which makes the three counted at the end.
        m_dialog->OnNotifyTipCloseBtnClicked();
        QCOMPARE(appeals.sent, QStringList{QString::number(id)});
        QVERIFY(!m_dialog->GetProgressTimer()->isActive());
        // The service says "not yet" twice: the request repeats every 200 ms.
        QVERIFY(m_dialog->GetCancelTimer()->isActive());
        QCOMPARE(m_dialog->GetCancelTimer()->interval(), 200);
        QVERIFY(TipText().contains(QStringLiteral("尊贵的VIP会员，正在取消解压任务...")));
        m_dialog->OnCancelExtract();
        QVERIFY(m_dialog->GetCancelTimer()->isActive());
        m_dialog->OnCancelExtract();
        // The third reply accepts the cancellation, and that ends the repetition.
        QVERIFY(!m_dialog->GetCancelTimer()->isActive());
        QCOMPARE(Toast(), QStringLiteral("尊贵的VIP会员，已为你取消解压任务！"));
        const QList<FakeRequest> cancels
            = m_api.RequestsTo(QStringLiteral("POST"), "/pc/ufile/cancel_extract_task");
        QCOMPARE(cancels.size(), 3);
        QCOMPARE(cancels.last().form.value(QStringLiteral("extract_id")), QString::number(id));
        // Checks the fake's own record too, so the success toast alone is not enough to pass.
        const bool gone = m_api.Service().Edit([id](FakeState &state) {
            return !state.Record(FakeApi::kUserId).extractTasks.contains(id);
        });
        QVERIFY(gone);
    }

    void neverTwoPollsOfAKind_data()
    {
        // Qt Test stores a plain literal in a row as a QString, which suits the method column; the
        // two QByteArray columns need the type written out.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("slot");
        QTest::newRow("state") << "GET" << QByteArray("/pc/ufile/push_extract")
                               << QByteArray("OnGetExtractState");
        QTest::newRow("progress") << "GET" << QByteArray("/pc/ufile/add_extract_file")
                                  << QByteArray("OnGetExtractProgress");
        QTest::newRow("cancel") << "POST" << QByteArray("/pc/ufile/cancel_extract_task")
                                << QByteArray("OnCancelExtract");
    }

    void neverTwoPollsOfAKind()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, slot);
        OpenReady(ZipArchive());
        m_dialog->GetView()->SetItemSelected(QStringLiteral("other.bin"), true);
        m_picked = QStringList{QStringLiteral("0")};
        m_dialog->OnConfirmBtnClicked();
        // Stopped so that the dialog's own ticks do not mix with the calls made below, which are
        // the ones being counted.
        m_dialog->GetProgressTimer()->stop();
        m_api.Service().ClearRequests();
        // The reply is held back for 1000 ms while the extra timer fires every 100 ms, so without
        // a guard in the slot about ten requests would be counted instead of one.
        m_api.Service().SetFault(
            method, FakeRouteHelpers::ApiLabel(), path, FakeFault::Delayed(1000));
        // While the first waits, the timer fires again and again.
        QTimer again;
        // The slot name is captured by value, and the connection ends with the local timer.
        connect(&again, &QTimer::timeout, [this, slot] {
            QMetaObject::invokeMethod(m_dialog.get(), slot.constData());
        });
        again.start(100);
        // The extra timer can fire only if this call runs an event loop while it waits for the
        // reply; its ticks then enter the same slot a second time.
        QMetaObject::invokeMethod(m_dialog.get(), slot.constData());
        again.stop();
        QCOMPARE(m_api.RequestsTo(method, path).size(), 1);
    }
};

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
VYN_TEST_MAIN(TestPackageExtract)
#include "tst_packageextract.moc"
