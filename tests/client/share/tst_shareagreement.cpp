// The notice and the agreement before the first share, and the files page's
// share command through them into the share dialog, against the fake.
#include "client/api/CRequestHttps.h"
#include "client/browser/FileSystemUI.h"
#include "client/browser/ShareDialogs.h"
#include "client/share/ShareDialogSetup.h"
#include "client/share/ShareFileWnd.h"
#include "client/share/ShareProtocolDlg.h"
#include "client/share/ShareProtocolTipDlg.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/MyMessageBox.h"
#include "resources/VynResources.h"
#include "testing/fakeservice/FakeShareCreateRoutes.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FilesPageFixture.h"
#include "testing/support/TestMain.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

using namespace FileViewFixture;
using namespace FilesPageFixture;

namespace {
// Upper limit in milliseconds for the folder listing to arrive. The wait ends as soon as the
// condition holds, so a large value costs time on failure alone.
const int kWait = 20000;

QString WebHost()
{
    return QString::fromLatin1(ServiceHosts::kWeb);
}
} // namespace

class TestShareAgreement : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<Worker> m_worker;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window, so cleanup sets it to null once the window is gone.
    FileSystemUI *m_page = nullptr;
    // The dialogs the command showed, in order.
    QStringList m_shown;

    FakeService &Service() { return m_api->Service(); }

    // Returns the first label of the toast that has text, or an empty string when none has. The
    // toast must already exist below the page's browser, because the result of the lookup is used
    // directly.
    QString ToastText() const
    {
        for (QLabel *label : m_page->GetBrowser()
                                 ->findChild<CTipWindow *>(QStringLiteral("toast"))
                                 ->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                return label->text();
        }
        return QString();
    }

    // Reads the account's record inside the fake, so it tells what the service stored and not what
    // the client remembers.
    bool Agreed()
    {
        return Service().Edit(
            [](FakeState &state) { return state.Record(FakeApi::kUserId).shareAgreementAccepted; });
    }

    int SharesMade()
    {
        return Service().Edit(
            [](FakeState &state) { return state.Record(FakeApi::kUserId).shares.size(); });
    }

    // Opens the files page on a folder with one file selected.
    void OpenPage()
    {
        // The folder and file must exist before OpenDir, so that the first listing already holds
        // the row to select.
        const qint64 folder = m_api->AddFolder(QStringLiteral("资料"));
        const qint64 file = m_api->AddFile(QStringLiteral("a.txt"), "abc", folder);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1235, 764);
        m_page = new FileSystemUI(m_window.get());
        m_page->UpdateLayout();
        m_window->show();
        m_page->OpenDir(QString::number(folder));
        CFileView *view = m_page->GetCurrentView();
        // The listing arrives while the event loop runs. Both conditions are needed: the view must
        // be on the new folder, and the file's row must be there to be selected. A failed check
        // here leaves this helper but not the calling test.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return view->GetFolder().GetId() == QString::number(folder)
                       && view->GetItemById(QString::number(file));
            },
            kWait));
        view->SetItemSelected(QString::number(file), true);
    }

    // Answers each dialog of the command as it comes: press is the object
    // name of the button pressed, empty to close the dialog.
    void Answer(const QMap<QString, QString> &press)
    {
        // ShareSelected blocks in its modal dialogs, so Answer must be called before it, and this
        // timer works from inside their event loops. The page is its parent, so it goes on
        // answering later runs of the command until the page is destroyed.
        auto *timer = new QTimer(m_page);
        timer->setInterval(20);
        connect(timer, &QTimer::timeout, [this, press] {
            QWidget *modal = QApplication::activeModalWidget();
            // A dialog can still be the active one at the next tick. The property keeps it from
            // being recorded and pressed twice, while a new dialog of the same class starts
            // without the mark.
            if (!modal || modal->property("answered").toBool())
                return;
            modal->setProperty("answered", true);
            const QString kind = QString::fromLatin1(modal->metaObject()->className());
            m_shown.append(kind);
            auto *dialog = qobject_cast<QDialog *>(modal);
            // A class without an entry gives an empty name and is closed. With kAllYes this
            // happens to ShareFileWnd, which lets the command return.
            const QString button = press.value(kind);
            // For the message box the entry counts just as empty or not empty: confirming calls
            // onConfirm directly instead of looking up a button.
            if (kind == QLatin1String("MyMessageBox"))
                button.isEmpty() ? dialog->reject()
                                 : static_cast<MyMessageBox *>(dialog)->onConfirm();
            else if (button.isEmpty())
                dialog->reject();
            else
                DialogTest::Click(modal->findChild<QPushButton *>(button));
        });
        timer->start();
    }

    const QMap<QString, QString> kAllYes{{"ShareProtocolTipDlg", "confirm"},
                                         {"ShareProtocolDlg", "confirm"},
                                         {"MyMessageBox", "confirm"}};

private slots:
    void initTestCase()
    {
        InitVynResources();
        CTipWindow::SetTiming({0, 60000, 60000, 0, 0});
        InstallShareDialogs();
    }

    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        // The data center is not rebuilt with the fake, so folders and the list request left by
        // the preceding test are cleared here.
        Center()->ClearDirNodes();
        Center()->SetFileListRequest(QStringLiteral("0"), 0, QString(), QString(), 0, 0);
        m_worker = std::make_unique<Worker>();
        // The client remembers the agreement for the whole run. Without this, tests after the
        // first consent would no longer see the notice.
        ShareDialogs::ForgetAgreementForTest();
        m_shown.clear();
    }

    void cleanup()
    {
        // The page goes first, then the worker, then the fake that answered their requests.
        m_window.reset();
        m_page = nullptr;
        m_worker.reset();
        m_api.reset();
        // The timeout is shared by the whole process. Tests that shorten it to 300 ms rely on this
        // line, which also runs after a failed test.
        CRequestHttps::SetTimeoutMs(30000);
    }

    void agreementFetchedFromTheWebHost()
    {
        QString error;
        // The constructor fetches the text itself, so the error and the text can be checked
        // straight away.
        ShareProtocolDlg dialog(nullptr, &error);
        QCOMPARE(error, QString());
        const QString text = dialog.GetText()->toPlainText();
        QVERIFY(text.contains(QStringLiteral("分享的文件将经过机器检测")));
        QVERIFY(!text.contains(QStringLiteral("返回顶部")));
        QList<FakeRequest> asked;
        for (const FakeRequest &request : Service().Requests()) {
            if (request.label == WebHost())
                asked.append(request);
        }
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().path, FakeShareCreateRoutes::AgreementPath());
        // The web host gets no login.
        QVERIFY(asked.first().Header("cookie").isEmpty());
    }

    void agreementUnreachable()
    {
        CRequestHttps::SetTimeoutMs(300);
        // The fault has to be in place before the dialog is built, since the request is made
        // during construction.
        Service().SetFault(
            "GET", WebHost(), FakeShareCreateRoutes::AgreementPath(), FakeFault::Hanging());
        QString error;
        ShareProtocolDlg dialog(nullptr, &error);
        QCOMPARE(error, QStringLiteral("网络异常，分享失败！"));
    }

    void noticeText()
    {
        ShareProtocolTipDlg notice(nullptr);
        QCOMPARE(notice.GetText()->toPlainText(),
                 QStringLiteral(
                     "       为了共同维护良好的网络环境，每次分享的文件将会经过机器检测，"
                     "请勿分享违规文件。\n       Vyn科技严厉打击色情低俗等不良信息的传播行为。"));
        // Escape must count as declining, the same outcome as closing the notice in declinedSteps.
        QSignalSpy rejected(&notice, &QDialog::rejected);
        notice.show();
        QTest::keyClick(&notice, Qt::Key_Escape);
        QCOMPARE(rejected.size(), 1);
    }

    void firstShareAgreesOnceForTheRun()
    {
        OpenPage();
        Answer(kAllYes);
        m_page->ShareSelected();
        QCOMPARE(m_shown,
                 (QStringList{
                     "ShareProtocolTipDlg", "ShareProtocolDlg", "MyMessageBox", "ShareFileWnd"}));
        QVERIFY(Agreed());
        QCOMPARE(SharesMade(), 1);
        m_shown.clear();
        // The timer from Answer is still running and handles this second share too. The notice and
        // agreement are skipped, but the message box comes before each share.
        m_page->ShareSelected();
        QCOMPARE(m_shown, (QStringList{"MyMessageBox", "ShareFileWnd"}));
        QCOMPARE(SharesMade(), 2);
        // The service was asked once in the run.
        QCOMPARE(m_api->RequestsTo("GET", "/pc/user/allow_protocol").size(), 1);
        QCOMPARE(m_api->RequestsTo("POST", "/pc/user/allow_protocol").size(), 1);
    }

    // Each row names the dialog that is declined and lists the dialogs seen up to and including
    // it.
    void declinedSteps_data()
    {
        QTest::addColumn<QString>("declined");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("notice closed")
            << "ShareProtocolTipDlg" << QStringList{"ShareProtocolTipDlg"};
        QTest::newRow("agreement refused")
            << "ShareProtocolDlg" << QStringList{"ShareProtocolTipDlg", "ShareProtocolDlg"};
        QTest::newRow("confirmation cancelled")
            << "MyMessageBox"
            << QStringList{"ShareProtocolTipDlg", "ShareProtocolDlg", "MyMessageBox"};
    }

    void declinedSteps()
    {
        QFETCH(QString, declined);
        QFETCH(QStringList, shown);
        OpenPage();
        QMap<QString, QString> press = kAllYes;
        // Replaces the "confirm" entry with an empty one, so that dialog is closed while the ones
        // before it are still accepted.
        press.insert(declined, QString());
        Answer(press);
        m_page->ShareSelected();
        QCOMPARE(m_shown, shown);
        QCOMPARE(SharesMade(), 0);
        // Consent is stored when the agreement is confirmed, before the message box comes.
        // Cancelling that last step therefore leaves the account agreed but with no share made.
        QCOMPARE(Agreed(), declined == QLatin1String("MyMessageBox"));
    }

    // In the first row the text can't be fetched, so the agreement dialog never appears. In the
    // second it is shown and confirmed, and then recording the consent gets no answer.
    void agreementFailures_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("agreement page unreachable")
            << "GET" << WebHost() << FakeShareCreateRoutes::AgreementPath()
            << QStringList{"ShareProtocolTipDlg"};
        QTest::newRow("consent not recorded")
            << "POST" << QStringLiteral("webapi") << QByteArray("/pc/user/allow_protocol")
            << QStringList{"ShareProtocolTipDlg", "ShareProtocolDlg"};
    }

    void agreementFailures()
    {
        QFETCH(QString, method);
        QFETCH(QString, label);
        QFETCH(QByteArray, path);
        QFETCH(QStringList, shown);
        OpenPage();
        // Shortened after OpenPage, so that the 300 ms limit applies to the share command and not
        // to loading the page.
        CRequestHttps::SetTimeoutMs(300);
        Service().SetFault(method, label, path, FakeFault::Hanging());
        Answer(kAllYes);
        m_page->ShareSelected();
        QCOMPARE(m_shown, shown);
        QCOMPARE(ToastText(), QStringLiteral("网络异常，分享失败！"));
        QCOMPARE(SharesMade(), 0);
        // Not agreed: the next share asks again.
        QVERIFY(ShareDialogs::AgreementNeeded());
    }

    void refusedMakingWarnsOnThePage()
    {
        // With consent already stored in the fake, the command goes straight to the message box.
        // The returned 0 is unused; Edit passes back whatever the function returns.
        Service().Edit([](FakeState &state) {
            state.Record(FakeApi::kUserId).shareAgreementAccepted = true;
            return 0;
        });
        OpenPage();
        m_api->Answer("POST", "/pc/share/send", Json("{'state':false,'error':'分享次数已达上限'}"));
        // The pre-check passes with the same answer: not a refusal number.
        Answer(kAllYes);
        m_page->ShareSelected();
        // The share dialog is missing from the list: a refused share is reported in the page's
        // toast instead.
        QCOMPARE(m_shown, QStringList{"MyMessageBox"});
        QCOMPARE(ToastText(), QStringLiteral("分享次数已达上限"));
    }
};

VYN_TEST_MAIN(TestShareAgreement)
#include "tst_shareagreement.moc"
