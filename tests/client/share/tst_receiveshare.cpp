/*
 * Opens share links against a fake service and checks the code dialog, the share dialog, the toast
 * and the requests sent. The service and its seeded shares live for the whole run, while init()
 * builds a new page for each test and data row. OpenShareLink() blocks while a modal dialog is
 * open, so a test registers its handler before the call. The share dialog's handler leaves what it
 * saw in m_shown, which stays empty if that dialog never came up.
 */
#include "ShareFixture.h"
#include "client/api/CRequestHttps.h"
#include "client/core/SettingManager.h"
#include "client/share/ReceiveCodeDialog.h"
#include "client/share/ReceiveUI.h"
#include "client/share/ShareFileDialog.h"
#include "client/share/ShareFileView.h"
#include "client/widgets/CLabelImage.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "testing/support/DialogTest.h"
#include "testing/support/PageNavigatorStandIn.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

// A main window hidden to the tray.
class HiddenWindow : public PageNavigatorStandIn
{
public:
    bool IsWindowShown() override { return false; }
};

// Opening a share: the access code, the details and the refusals, through
// the received-shares page as the user and the clipboard offer reach it.
class TestReceiveShare : public QObject
{
    Q_OBJECT

    FakeApi m_api;
    // Built from m_api, so it has to stay declared after it.
    ShareFixture m_shares{m_api};
    qint64 m_folder = 0;
    std::unique_ptr<ReceiveUI> m_page;
    // What the share dialog showed when it opened: state line, visible buttons.
    QStringList m_shown;

    int SnapRequests() const { return m_api.RequestsTo("GET", "/pc/share/snap").size(); }

    // Reads the text whether or not the toast is on screen; a test that cares about that checks
    // isHidden() as well.
    QString Toast() const
    {
        return m_page->GetToast()->findChild<QLabel *>(QStringLiteral("label"))->text();
    }

    // Records the share dialog when it opens, then closes it.
    void WatchShareDialog()
    {
        DialogTest::WhenModal<ShareFileDialog>([this](ShareFileDialog *dialog) {
            QStringList buttons;
            for (const QString text : {"刷新", "转存", "申诉", "举报"}) {
                if (!dialog->GetButton(text)->isHidden())
                    buttons.append(text);
            }
            // Three entries: the title, the state line up to its first space, and the button names
            // joined by commas in the order of the list above, as in "刷新,转存,举报".
            m_shown = QStringList{dialog->GetTitleLabel()->text(),
                                  dialog->GetStateLabel()->text().section(QLatin1Char(' '), 0, 0),
                                  buttons.join(QLatin1Char(','))};
            dialog->reject();
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        WidgetFixture::UseFixedFont();
        SettingManager::GetInstance()->SetUseHttps(false);
        m_folder = m_shares.Folder(QStringLiteral("照片"));
        m_shares.File(QStringLiteral("海.jpg"), FakeDriveItems::Picture(3), m_folder);
        // The seeded shares differ in code and owner: coded000001 needs ab12, open0000001 has no
        // code, and mine0000001 belongs to the signed-in account.
        m_shares.Share(QStringLiteral("coded000001"), {m_folder}, QStringLiteral("ab12"));
        m_shares.Share(QStringLiteral("open0000001"), {m_folder}, QString());
        const qint64 own = m_api.AddFolder(QStringLiteral("我的"));
        m_shares.Share(QStringLiteral("mine0000001"), {own}, QString(), 1, -1, FakeApi::kUserId);
    }

    void init()
    {
        // A new page starts with its toast hidden, which blockedShares() depends on for each of
        // its rows.
        m_page = std::make_unique<ReceiveUI>(nullptr);
        m_page->resize(900, 500);
        m_shown.clear();
    }

    // QtTest runs this after a failed test too, so the 300 ms timeout of
    // noAnswerStopsWithTheNetworkText() does not carry over into the next one.
    void cleanup()
    {
        m_page.reset();
        m_shares.ResetRoutes();
        CRequestHttps::SetTimeoutMs(30000);
    }

    void codeLengthIsCheckedWithoutRequest()
    {
        ReceiveCodeDialog dialog(nullptr, QStringLiteral("coded000001"), QString());
        QSignalSpy faces(&dialog, &ReceiveCodeDialog::getUserFace);
        // False means that the code still has to be asked for. The call has already fetched the
        // sharer's name and face for the header, so the request count is taken after it.
        QVERIFY(!dialog.Verify());
        QCOMPARE(dialog.GetTitle()->text(), QStringLiteral("来自小王的分享"));
        QVERIFY(!dialog.GetFace()->pixmap(Qt::ReturnByValue).isNull());
        const int asked = SnapRequests();
        dialog.GetCodeEdit()->setText(QStringLiteral("ab1"));
        DialogTest::Click(dialog.findChild<QWidget *>(QStringLiteral("btnVerifyCode")));
        QCOMPARE(dialog.GetErrorLine()->text(), QStringLiteral("访问码错误"));
        // The dialog is not shown in this test, so isVisible() would be false whatever happened to
        // the line; isHidden() does not depend on the parent.
        QVERIFY(!dialog.GetErrorLine()->isHidden());
        QCOMPARE(SnapRequests(), asked);
        QCOMPARE(faces.size(), 1);
    }

    // Nothing else the dialog shows lies over the sharer's face.
    void faceStandsClear()
    {
        ReceiveCodeDialog dialog(nullptr, QStringLiteral("coded000001"), QString());
        dialog.Verify();
        // Children of a dialog that is not shown report isVisible() as false, and the loop below
        // would then compare nothing.
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("访问码"));
        const QRect face = dialog.GetFace()->geometry();
        // geometry() is relative to the parent, so only direct children can be compared with the
        // face's rectangle.
        for (QWidget *child :
             dialog.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child != dialog.GetFace() && child->isVisible())
                QVERIFY2(!child->geometry().intersects(face), qPrintable(child->objectName()));
        }
    }

    void returnRunsTheChecks()
    {
        ReceiveCodeDialog dialog(nullptr, QStringLiteral("coded000001"), QString());
        QSignalSpy faces(&dialog, &ReceiveCodeDialog::getUserFace);
        QVERIFY(!dialog.Verify());
        dialog.show();
        dialog.GetCodeEdit()->setText(QStringLiteral("zz99"));
        QTest::keyClick(dialog.GetCodeEdit(), Qt::Key_Return);
        QCOMPARE(dialog.GetErrorLine()->text(), QStringLiteral("访问码错误"));
        QVERIFY(dialog.isVisible());
        dialog.GetCodeEdit()->setText(QStringLiteral("ab12"));
        // Key_Return is the main key and Key_Enter the one on the keypad; both must submit the
        // code.
        QTest::keyClick(dialog.GetCodeEdit(), Qt::Key_Enter);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.GetReceiveCode(), QStringLiteral("ab12"));
        QVERIFY(dialog.GetErrorText().isEmpty());
        // The header came from the first answer only.
        QCOMPARE(faces.size(), 1);
    }

    void noAnswerStopsWithTheNetworkText()
    {
        CRequestHttps::SetTimeoutMs(300);
        m_api.Service().SetFault(
            "GET", FakeRouteHelpers::ApiLabel(), "/pc/share/snap", FakeFault::WithStatus(502));
        ReceiveCodeDialog dialog(nullptr, QStringLiteral("coded000001"), QStringLiteral("ab12"));
        // True does not have to mean that the code was accepted: it is also the result when the
        // service gives no usable answer, and GetErrorText() then holds the reason.
        QVERIFY(dialog.Verify());
        QCOMPARE(dialog.GetErrorText(), QStringLiteral("网络异常，请刷新重试"));
        QCOMPARE(m_page->OpenShareLink(ShareFixture::Link("coded000001", "ab12"), true),
                 QStringLiteral("网络异常，请刷新重试"));
        QCOMPARE(Toast(), QStringLiteral("网络异常，请刷新重试"));
    }

    void escapeOpensNothing()
    {
        DialogTest::WhenModal<ReceiveCodeDialog>(
            [](ReceiveCodeDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        WatchShareDialog();
        // A cancelled code dialog returns an empty string just as an opened share does, so m_shown
        // has to tell the two apart.
        QCOMPARE(m_page->OpenShareLink(ShareFixture::Link("coded000001"), true), QString());
        // Gives the event loop 100 ms in which a late share dialog would still be caught.
        QTest::qWait(100);
        QVERIFY(m_shown.isEmpty());
    }

    void codeAskedThenShareShown()
    {
        DialogTest::WhenModal<ReceiveCodeDialog>([this](ReceiveCodeDialog *dialog) {
            // Registered while the code dialog is open, because the share dialog follows within
            // the same OpenShareLink() call once the code is accepted.
            WatchShareDialog();
            dialog->GetCodeEdit()->setText(QStringLiteral("ab12"));
            DialogTest::Click(dialog->findChild<QWidget *>(QStringLiteral("btnVerifyCode")));
        });
        QCOMPARE(m_page->OpenShareLink(ShareFixture::Link("coded000001"), true), QString());
        QCOMPARE(m_shown,
                 (QStringList{QStringLiteral("小王的分享"),
                              QStringLiteral("已分享"),
                              QStringLiteral("刷新,转存,举报")}));
        // The code that worked is the one the list was asked with.
        const QList<FakeRequest> asked = m_api.RequestsTo("GET", "/pc/share/snap");
        QCOMPARE(asked.last().params.value(QStringLiteral("receive_code")), QStringLiteral("ab12"));
    }

    void ownShare()
    {
        const QString link = ShareFixture::Link("mine0000001");
        WatchShareDialog();
        // With false, one's own share opens nothing and gives no message; with true the dialog
        // opens and offers only 刷新 of the four buttons.
        QCOMPARE(m_page->OpenShareLink(link, false), QString());
        QTest::qWait(100);
        QVERIFY(m_shown.isEmpty());
        WatchShareDialog();
        QCOMPARE(m_page->OpenShareLink(link, true), QString());
        QCOMPARE(m_shown.value(2), QStringLiteral("刷新"));
    }

    void blockedShares_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("2") << 2 << "该分享链接审核失败";
        QTest::newRow("11") << 11 << "该分享链接审核失败";
        QTest::newRow("4") << 4 << "该分享链接已取消";
        QTest::newRow("5") << 5 << "该分享链接已删除";
    }

    void blockedShares()
    {
        QFETCH(int, state);
        QFETCH(QString, message);
        m_shares.Share(QStringLiteral("block000001"), {m_folder}, QString(), state);
        WatchShareDialog();
        // The clipboard offer announces the returned text once, in its own box.
        QCOMPARE(m_page->OpenShareLink(ShareFixture::Link("block000001"), false), message);
        QVERIFY(m_page->GetToast()->isHidden());
        QCOMPARE(m_page->OpenShareLink(ShareFixture::Link("block000001"), true), message);
        QVERIFY(!m_page->GetToast()->isHidden());
        QCOMPARE(Toast(), message);
        QTest::qWait(100);
        QVERIFY(m_shown.isEmpty());
    }

    void expiredShareReachesTheDialog()
    {
        // Puts the service's clock 100,000,000 seconds past the end of the share, 1700000000.
        // Unlike the blocked states, expiry is not refused with a message: the dialog opens and
        // keeps only 举报 of the four buttons.
        m_api.Service().Edit([](FakeState &state) {
            state.SetNow(1800000000);
            return 0;
        });
        m_shares.Share(QStringLiteral("expire00001"), {m_folder}, QString(), 1, 1700000000);
        WatchShareDialog();
        QCOMPARE(m_page->OpenShareLink(ShareFixture::Link("expire00001"), true), QString());
        m_api.Service().Edit([](FakeState &state) {
            state.SetNow(0);
            return 0;
        });
        QCOMPARE(m_shown.value(1), QStringLiteral("已过期"));
        QCOMPARE(m_shown.value(2), QStringLiteral("举报"));
    }

    void hiddenMainWindowDoesNothing()
    {
        // The window is not handed to the page; that it exists during the call is enough. The
        // unchanged request count shows that the page gives up before it asks the service about
        // the share.
        HiddenWindow main;
        const int asked = SnapRequests();
        WatchShareDialog();
        QCOMPARE(m_page->OpenShareLink(ShareFixture::Link("open0000001"), false), QString());
        QTest::qWait(100);
        QVERIFY(m_shown.isEmpty());
        QCOMPARE(SnapRequests(), asked);
    }

    void notALink()
    {
        // Unlike the message for a blocked share, this one is put into the toast even when the
        // second argument is false.
        QCOMPARE(m_page->OpenShareLink(QStringLiteral("hello"), false),
                 QStringLiteral("这不是一条有效的分享链接！"));
        QCOMPARE(Toast(), QStringLiteral("这不是一条有效的分享链接！"));
        QVERIFY(!m_page->IsShareLink(QStringLiteral("hello")));
        QVERIFY(m_page->IsShareLink(ShareFixture::Link("open0000001")));
    }
};

VYN_TEST_MAIN(TestReceiveShare)
#include "tst_receiveshare.moc"
