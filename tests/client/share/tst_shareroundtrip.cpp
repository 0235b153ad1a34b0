// A folder shared by one demo account and saved by another, through the
// client's own windows against the fake service with the demo's accounts:
// the files page's share command with a custom access code, the my-shares
// page's copied link, a sign-out, the two-step sign-in of the other account
// and its 接收 page fed with exactly the copied text.
#include "client/api/Requester.h"
#include "client/api/RequesterHelpers.h"
#include "client/browser/CNetPathDlg.h"
#include "client/browser/FileSystemUI.h"
#include "client/browser/FolderPickerPage.h"
#include "client/browser/ShareDialogs.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/login/CUserInfoThread.h"
#include "client/login/LoginDialog.h"
#include "client/login/LoginThreads.h"
#include "client/login/SmsCountdown.h"
#include "client/login/twosteplogindialog.h"
#include "client/records/LoginInfo.h"
#include "client/share/CReceiveView.h"
#include "client/share/CShareItem.h"
#include "client/share/CShareView.h"
#include "client/share/CVisitCodeWnd.h"
#include "client/share/ReceiveCodeDialog.h"
#include "client/share/ReceiveUI.h"
#include "client/share/ShareDialogSetup.h"
#include "client/share/ShareFileDialog.h"
#include "client/share/ShareFileWnd.h"
#include "client/share/ShareProtocolDlg.h"
#include "client/share/ShareProtocolTipDlg.h"
#include "client/share/ShareUI.h"
#include "client/widgets/CToolBar.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"
#include "resources/VynResources.h"
#include "testing/fakeservice/DemoAccounts.h"
#include "testing/fakeservice/FakeDriveItems.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeDriveHelpers.h"
#include "testing/support/FakeShareHelpers.h"
#include "testing/support/FilesPageFixture.h"
#include "testing/support/TestMain.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using namespace FileViewFixture;
using DialogTest::Child;
using DialogTest::WhenModal;

namespace {
const int kWait = 20000;
constexpr qint64 kSharer = 10001;
constexpr qint64 kReceiver = 10003;
const QString kFolder = QStringLiteral("文档");

// What a drive holds below a folder: path -> size, SHA-1 as listed, and the
// SHA-1 of the bytes themselves ("<folder>" for folders).
using Tree = QMap<QString, QString>;

Tree TreeBelow(FakeState &state, qint64 owner, qint64 folder, const QString &prefix)
{
    Tree tree;
    for (const FakeEntry &child : state.Children(owner, folder)) {
        const QString path = prefix + child.name;
        if (child.folder) {
            tree.insert(path, QStringLiteral("<folder>"));
            tree.insert(TreeBelow(state, owner, child.id, path + QLatin1Char('/')));
            continue;
        }
        const QByteArray bytes = QCryptographicHash::hash(child.content, QCryptographicHash::Sha1);
        tree.insert(path,
                    QStringLiteral("%1 %2 %3")
                        .arg(FakeDriveItems::Size(child))
                        .arg(FakeRouteHelpers::Sha1Of(child).toUpper(),
                             QString::fromLatin1(bytes.toHex().toUpper())));
    }
    return tree;
}

// The root folder of that name in the account's drive; 0 when there is none.
qint64 RootFolder(FakeState &state, qint64 owner, const QString &name)
{
    for (const FakeEntry &child : state.Children(owner, 0)) {
        if (child.folder && child.name == name)
            return child.id;
    }
    return 0;
}

// Clicks a tool-bar command where the bar paints it.
void ClickTool(CToolBar *bar, int command)
{
    bar->repaint();
    int x = 0;
    for (const ToolItemInfo &item : bar->GetItems()) {
        if (item.hidden)
            continue;
        if (item.command == command) {
            QTest::mouseClick(
                bar, Qt::LeftButton, {}, QPoint(x + item.width / 2, bar->height() / 2));
            return;
        }
        x += item.width;
    }
    QFAIL("the command is not on the bar");
}
} // namespace

class TestShareRoundTrip : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<FilesPageFixture::Worker> m_worker;
    std::unique_ptr<QWidget> m_window;

    FakeService &Service() { return m_api->Service(); }

    template<typename T>
    T Read(const std::function<T(FakeState &)> &read)
    {
        return Service().Edit([&](FakeState &state) { return read(state); });
    }

    // The files page on the drive's root with the folder selected, and the
    // share command run through the notice, the agreement, the confirmation
    // and the share dialog, where the access code is changed in the editor.
    QString ShareFolderWithCode(const QString &code)
    {
        const qint64 folder
            = Read<qint64>([](FakeState &state) { return RootFolder(state, kSharer, kFolder); });
        auto *page = new FileSystemUI(m_window.get());
        page->UpdateLayout();
        m_window->show();
        page->OpenDir(QStringLiteral("0"));
        CFileView *view = page->GetCurrentView();
        if (!QTest::qWaitFor([&] { return view->GetItemById(QString::number(folder)); }, kWait))
            return QStringLiteral("the folder is not listed");
        view->SetItemSelected(QString::number(folder), true);

        WhenModal<ShareProtocolTipDlg>([](ShareProtocolTipDlg *notice) {
            DialogTest::Click(Child<QPushButton>(notice, "confirm"));
        });
        WhenModal<ShareProtocolDlg>([](ShareProtocolDlg *agreement) {
            DialogTest::Click(Child<QPushButton>(agreement, "confirm"));
        });
        WhenModal<MyMessageBox>([](MyMessageBox *box) { box->onConfirm(); });
        QString shown;
        WhenModal<ShareFileWnd>([&shown, code](ShareFileWnd *dialog) {
            WhenModal<CVisitCodeWnd>([code](CVisitCodeWnd *editor) {
                QTest::keyClicks(Child<QLineEdit>(editor, "newlineEdit"), code);
                DialogTest::Click(Child<QWidget>(editor, "ok"));
            });
            DialogTest::Click(Child<QWidget>(dialog, "btnChangeVerifycode"));
            shown = Child<QRadioButton>(dialog, "radiocustomreceivecode")->text();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        page->ShareSelected();
        delete page;
        return shown == code ? QString() : QStringLiteral("the dialog shows the code ") + shown;
    }

    // The my-shares page as the main window shows it, the share ticked and
    // its link copied from the tool bar.
    QString CopyFromMyShares(const QString &shareCode)
    {
        ShareUI page(m_window.get());
        page.resize(1000, 600);
        page.show();
        page.ReloadPage();
        page.UpdateLayout();
        page.LoadPage();
        CShareItem *row = nullptr;
        const bool listed = QTest::qWaitFor(
            [&] {
                row = qobject_cast<CShareItem *>(page.GetView()->GetItemById(shareCode));
                return row != nullptr;
            },
            kWait);
        if (!listed)
            return QStringLiteral("not listed");
        DialogTest::Click(row->GetCheckButton());
        ClickTool(page.GetToolBar(), ShareUI::kCopyLink);
        return QApplication::clipboard()->text();
    }

    // "退出登录": the service ends the session and the client forgets it;
    // the client restarts with an empty folder cache and a new file-system
    // thread.
    void SignOut()
    {
        m_worker.reset();
        QByteArray reply;
        const int result = RequesterHelpers::Get(
            ServiceHosts::Url(ServiceHosts::kPassport, "/app/1.0/windows/1.0/logout/logout"),
            &reply);
        QCOMPARE(result, 0);
        QVERIFY2(reply.contains("\"state\":1"), reply.constData());
        SettingManager::GetInstance()->SetLoginInfo(QString());
        FakeApi::SignOutClient();
        Center()->ClearDirNodes();
    }

    // The login window with the two-step SMS check the account asks for.
    void SignInWithTwoStep(qint64 userId)
    {
        LoginDialog dialog;
        dialog.show();
        Child<QLineEdit>(&dialog, "lineEdit_user")->setText(QString::number(userId));
        Child<QLineEdit>(&dialog, "lineEdit_password")->setText(QStringLiteral("demo123"));
        Child<CheckButton>(&dialog, "check_protocol")->SetChecked(true);
        WhenModal<twosteplogindialog>([](twosteplogindialog *check) {
            DialogTest::Click(Child<QPushButton>(check, "btnVerifyCode"));
            Child<QLineEdit>(check, "editVerifyCode")->setText(QStringLiteral("123456"));
            DialogTest::Click(Child<QPushButton>(check, "btnConfirm"));
        });
        DialogTest::Click(Child<QPushButton>(&dialog, "signin"));
        LoginInfo login;
        QTRY_VERIFY_WITH_TIMEOUT(
            (Center()->GetLoginInfo(&login), login.userId.toLongLong()) == userId, kWait);
    }

private slots:
    void initTestCase()
    {
        InitVynResources();
        CTipWindow::SetTiming({0, 60000, 60000, 0, 0});
        InstallShareDialogs();
        RegisterLoginThreads();
        CUserInfoThread::SetPeriods({100, 600000, 20});
        SmsCountdown::SetTickForTest(3600000);
    }

    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        // The demo's accounts and drive, as ./scripts/run-demo serves them;
        // the signed-in account stays 10001.
        AddDemoAccounts(Service(),
                        m_api->Passport(),
                        m_api->TwoStep(),
                        QStringLiteral("demo"),
                        QStringLiteral("demo123"));
        Center()->ClearDirNodes();
        Center()->SetFileListRequest(QStringLiteral("0"), 0, QString(), QString(), 0, 0);
        Center()->SetHiddenState(QStringLiteral("0"), 0);
        SettingManager::GetInstance()->SetLastSelectedCid(QStringLiteral("0"));
        ShareDialogs::ForgetAgreementForTest();
        QApplication::clipboard()->clear();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1235, 764);
        m_worker = std::make_unique<FilesPageFixture::Worker>();
    }

    void cleanup()
    {
        m_window.reset();
        m_worker.reset();
        ThreadManager *threads = ThreadManager::GetInstance();
        threads->StopThread(THREAD_TYPE_USERINFO, QStringLiteral("userinfo"));
        QTRY_VERIFY(threads->IsThreadFinished(THREAD_TYPE_USERINFO, QStringLiteral("userinfo")));
        threads->ClearFinishedThreads();
        SettingManager::GetInstance()->SetLoginInfo(QString());
        m_api.reset();
    }

    void folderSharedWithACodeIsSavedByAnotherAccount()
    {
        // A nested folder with bytes of every value, beside the demo's documents.
        const qint64 folder
            = Read<qint64>([](FakeState &state) { return RootFolder(state, kSharer, kFolder); });
        QVERIFY(folder != 0);
        const qint64 nested
            = FakeDriveHelpers::AddFolder(Service(), kSharer, QStringLiteral("附件"), folder, {});
        QByteArray bytes;
        for (int i = 0; i < 70000; ++i)
            bytes.append(char((i * 7919) % 256));
        FakeDriveHelpers::AddFile(
            Service(), kSharer, QStringLiteral("样本.bin"), bytes, nested, {});
        // The sharer's own marks on what is shared: a star and a label.
        Read<int>([folder](FakeState &state) {
            FakeEntry *entry = state.Entry(folder);
            entry->fields.insert(QStringLiteral("ism"), QStringLiteral("1"));
            entry->fields.insert(QStringLiteral("labels"),
                                 QVariantList{state.Record(kSharer).labels.first().id});
            return 0;
        });
        const QStringList before = FakeShareHelpers::ShareCodes(Service(), kSharer);

        const QString shareError = ShareFolderWithCode(QStringLiteral("ab12"));
        QVERIFY2(shareError.isEmpty(), qPrintable(shareError));
        QStringList made = FakeShareHelpers::ShareCodes(Service(), kSharer);
        for (const QString &code : before)
            made.removeOne(code);
        QCOMPARE(made.size(), 1);
        const QString shareCode = made.constFirst();
        QCOMPARE(FakeShareHelpers::ShareOf(Service(), kSharer, shareCode).receiveCode,
                 QStringLiteral("ab12"));

        const QString copied = CopyFromMyShares(shareCode);
        const QString url = QStringLiteral("http://") + ServiceHosts::Host(ServiceHosts::kWeb)
                            + QStringLiteral("/s/") + shareCode;
        QCOMPARE(copied,
                 QStringLiteral("复制单个分享链接和访问码到Vyn App可以直接打开\n") + url
                     + QStringLiteral("?password=ab12#\n") + kFolder);

        SignOut();
        SignInWithTwoStep(kReceiver);
        m_worker = std::make_unique<FilesPageFixture::Worker>();

        ReceiveUI page(nullptr);
        page.resize(900, 500);
        page.show();
        page.UpdateView();
        // Exactly what the clipboard holds, pasted as the user pastes.
        page.GetLinkEdit()->setFocus();
        QTest::keyClick(page.GetLinkEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(page.GetLinkEdit()->text(), copied);
        // The code comes with the link: the code dialog is never needed.
        bool askedForCode = false;
        WhenModal<ReceiveCodeDialog>([&askedForCode](ReceiveCodeDialog *dialog) {
            askedForCode = true;
            dialog->reject();
        });
        QString title;
        WhenModal<ShareFileDialog>([&title](ShareFileDialog *share) {
            title = share->GetTitleLabel()->text();
            WhenModal<CNetPathDlg>([](CNetPathDlg *picker) {
                // The receiver's drive opens at its root; nothing is picked
                // but the folder shown.
                QVERIFY(QTest::qWaitFor(
                    [picker] {
                        return picker->GetPage()->GetCurrentView()->GetFolder().GetId()
                               == QLatin1String("0");
                    },
                    kWait));
                picker->OnBtnClick();
            });
            DialogTest::Click(share->GetButton(QStringLiteral("转存")));
        });
        const qint64 savedFrom = QDateTime::currentSecsSinceEpoch();
        DialogTest::Click(page.GetReceiveButton());
        QVERIFY(!askedForCode);
        QCOMPARE(title, QStringLiteral("demo的分享"));

        const Tree shared
            = Read<Tree>([&](FakeState &state) { return TreeBelow(state, kSharer, folder, {}); });
        const Tree saved = Read<Tree>([](FakeState &state) {
            const qint64 copy = RootFolder(state, kReceiver, kFolder);
            return copy == 0 ? Tree() : TreeBelow(state, kReceiver, copy, {});
        });
        QVERIFY(shared.contains(QStringLiteral("附件/样本.bin")));
        QVERIFY(shared.contains(QStringLiteral("年度报告.pdf")));
        QCOMPARE(saved, shared);
        QCOMPARE(FakeShareHelpers::ShareOf(Service(), kSharer, shareCode).receiveCount, 1);
        // The history of the 接收 page lists what was saved.
        QTRY_VERIFY_WITH_TIMEOUT(page.GetView()->GetNode().GetChildren().size() == 1, kWait);
        const CNode *received = page.GetView()->GetNode().GetChildren().constFirst();
        QCOMPARE(received->GetName(), kFolder);
        // The copy is the receiver's own: no star or label of the sharer's,
        // and the time it was saved as its creation.
        QCOMPARE(received->GetIsMark(), 0);
        const QVariantList labels = Read<QVariantList>([&](FakeState &state) {
            return state.Entry(received->GetRealFileId().toLongLong())
                ->fields.value(QStringLiteral("labels"))
                .toList();
        });
        QVERIFY(labels.isEmpty());
        CDirNode copy;
        copy.SetId(received->GetRealFileId());
        QString error;
        QVERIFY(Requester::GetInstance()->GetDetailInfor(&copy, &error) > 0);
        QString size;
        int folders = 0;
        int files = 0;
        int opened = 0;
        int created = 0;
        int length = 0;
        copy.GetPropertyInfo(&size, &folders, &files, &opened, &created, &length);
        QVERIFY(created >= savedFrom && created <= QDateTime::currentSecsSinceEpoch());
        QVERIFY(!copy.GetCreateTimeText().isEmpty());
    }
};

VYN_TEST_MAIN(TestShareRoundTrip)
#include "tst_shareroundtrip.moc"
