/*
 * Drives the new link task dialog against a fake service, from the text typed in to the state of
 * the fake account afterwards. The dialog filters the text into links and sends them in one
 * encoded POST; the reply then decides whether it closes, shows a toast, opens the VIP notice or
 * lists the refused links. Quota and saved folder are read when a dialog is constructed, so a test
 * sets up the account, settings file and faults first. Handlers for modal windows must likewise be
 * registered before the call that opens them.
 */
#include "client/api/CRequestHttps.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/core/SettingManager.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/transferui/LinkTaskErrorDialog.h"
#include "client/transferui/NewLinkTaskDialog.h"
#include "client/widgets/CTipDialog.h"
#include "client/widgets/TextMeasures.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "testing/fakeservice/FakeOfflineRoutes.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTextEdit>

namespace {
// The fake service labels requests by host; this label picks out the offline task host in routes,
// faults and the request log.
const QString kHost = QString::fromLatin1(ServiceHosts::kOfflineTask);

// Gives an empty string while the toast is hidden, so a test can also assert that no message was
// shown.
QString ToastText(NewLinkTaskDialog &dialog)
{
    CTipWindow *toast = dialog.GetToast();
    return toast->isHidden() ? QString() : toast->findChild<QLabel *>()->text();
}

// The dialog keeps its save folder in this file, so the tests can plant a folder before
// construction and read back what the dialog stored.
QString LinkFile()
{
    return SettingManager::GetInstance()->GetUserPath() + QStringLiteral("/linktask");
}

// QSettings writes its changes out when it is destroyed, at the end of this function, so a dialog
// constructed afterwards finds the values.
void SaveFolder(const QString &id, const QString &name)
{
    QSettings saved(LinkFile(), QSettings::IniFormat);
    saved.setValue(QStringLiteral("linktask_path_id"), id);
    saved.setValue(QStringLiteral("linktask_path_name"), name);
}

// Every label text of a dialog, to find what a notice says.
QString LabelTexts(QWidget *dialog)
{
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    return texts.join(QLatin1Char('\n'));
}
} // namespace

// One FakeApi serves all tests of the class, so account data, routes, faults and logged requests
// carry over unless init or cleanup resets them.
class TestNewLinkTask : public QObject
{
    Q_OBJECT

    FakeApi m_api;

    // Host and path must both match, which keeps other traffic, such as the lookup of the saved
    // folder, out of the counts.
    QList<FakeRequest> AddRequests()
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : m_api.Service().Requests()) {
            if (request.label == kHost && request.path == "/lixianssp/")
                found.append(request);
        }
        return found;
    }

    // Parses the decoded body of the latest add request. With nothing sent it returns an empty
    // object, so a test fails on a comparison instead of reading the last element of an empty
    // list.
    QJsonObject SentTask()
    {
        const QList<FakeRequest> requests = AddRequests();
        return requests.isEmpty() ? QJsonObject()
                                  : QJsonDocument::fromJson(requests.last().plainBody).object();
    }

    // Returns a copy of the account's tasks, taken inside Edit; later changes in the service do
    // not show in it.
    QList<FakeOfflineTask> Tasks()
    {
        return m_api.Service().Edit(
            [](FakeState &state) { return state.Record(FakeApi::kUserId).offlineTasks; });
    }

    // The add route answers with this outer reply; data, when given, is
    // message-encoded for the request as the service does.
    void AnswerAdd(const QJsonObject &outer, const QJsonObject &data = {})
    {
        FakeService &service = m_api.Service();
        // The reply is built when the request arrives, because the encoding depends on that
        // request. Both JSON objects are captured by value since they must outlive this call. The
        // route stays until cleanup registers the usual ones again.
        service.AddRoute(
            QStringLiteral("POST"),
            kHost,
            "/lixianssp/",
            [&service, outer, data](const FakeRequest &request, FakeReply &reply) {
                QJsonObject answer = outer;
                // Without inner data the member is left out altogether, so the dialog sees a plain
                // outer refusal.
                if (!data.isEmpty())
                    answer.insert(
                        QStringLiteral("data"),
                        QString::fromLatin1(service.EncodeMessage(
                            request, QJsonDocument(data).toJson(QJsonDocument::Compact))));
                reply.SetJson(answer);
            });
    }

    // Total and remaining quota are set separately: (5, 0) is an account that has used up its five
    // tasks.
    void SetQuota(int total, int left)
    {
        m_api.Service().Edit([=](FakeState &state) {
            state.Record(FakeApi::kUserId).offlineQuotaTotal = total;
            state.Record(FakeApi::kUserId).offlineQuota = left;
            return 0;
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        WidgetFixture::UseFixedFont();
        CTipWindow::SetTiming({0, 600000, 600000, 0, 0});
    }

    void init()
    {
        // A folder saved by an earlier test would otherwise appear in the next dialog and go out
        // with its links.
        QFile::remove(LinkFile());
        SetQuota(100, 100);
        m_api.Service().Edit([](FakeState &state) {
            state.Record(FakeApi::kUserId).offlineTasks.clear();
            return 0;
        });
    }

    void cleanup()
    {
        m_api.Service().ClearFaults();
        AddOfflineRoutes(m_api.Service());
        m_api.Service().ClearRequests();
        // The timeout is static, and tests with a hanging reply lower it to 300 ms; left that way
        // it would apply to the tests that follow.
        CRequestHttps::SetTimeoutMs(30000);
    }

    void collectLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("blank") << QString() << QStringList();
        QTest::newRow("white space") << QStringLiteral("  \n\t \n") << QStringList();
        // Prefixes are matched by case: the HTTP and MAGNET lines are dropped, and the two lower
        // case ones remain.
        QTest::newRow("capital prefixes")
            << QStringLiteral("HTTP://a.example/x\nMAGNET:?xt=urn:btih:00\nhttps://b.example/y\n"
                              "thunder://QUFodHRwOi8vYy5leGFtcGxlL3paWg==")
            << QStringList{QStringLiteral("https://b.example/y"),
                           QStringLiteral("thunder://QUFodHRwOi8vYy5leGFtcGxlL3paWg==")};
        // White space is stripped at the start of the text but not of each line. The first link
        // survives its three spaces, while the second, indented by two, is not taken as a link.
        QTest::newRow("leading spaces")
            << QStringLiteral("   http://a.example/1\n  http://a.example/2\nftp://a.example/3")
            << QStringList{QStringLiteral("http://a.example/1"),
                           QStringLiteral("ftp://a.example/3")};
        // Only the prefix counts: "https:y" passes without slashes or a host, while "news:" is not
        // among the accepted kinds.
        QTest::newRow("every kind")
            << QStringLiteral("ed2k://|file|a|1|0|/\nmagnet:?x\nnews:x\nhttps:y")
            << QStringList{QStringLiteral("ed2k://|file|a|1|0|/"),
                           QStringLiteral("magnet:?x"),
                           QStringLiteral("https:y")};
    }

    void collectLinks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        NewLinkTaskDialog dialog(nullptr);
        dialog.GetEdit()->setPlainText(text);
        QStringList found;
        // The return value must be true exactly when at least one link was found.
        QCOMPARE(dialog.CollectLinks(&found), !links.isEmpty());
        QCOMPARE(found, links);
        if (links.isEmpty()) {
            // Empties the log so that the check below sees only what the click sends, which must
            // be nothing.
            m_api.Service().ClearRequests();
            dialog.on_download_clicked();
            QCOMPARE(ToastText(dialog), QStringLiteral("请输入正确的链接地址！"));
            QVERIFY(AddRequests().isEmpty());
        }
    }

    // Empty lines take no index; a duplicate goes twice; the members the
    // service needs, in one encoded request.
    void sendsLinksInOneEncodedRequest()
    {
        NewLinkTaskDialog dialog(nullptr);
        QStringList refused;
        // The duplicate makes the failed list open during the click. Column 1 of its table holds
        // the reason for each refused link.
        DialogTest::WhenModal<LinkTaskErrorDialog>([&refused](LinkTaskErrorDialog *failed) {
            QAbstractItemModel *model = failed->GetTable()->model();
            for (int row = 0; row < model->rowCount(); ++row)
                refused.append(model->index(row, 1).data().toString());
            failed->on_cancel_clicked();
        });
        dialog.GetEdit()->setPlainText(
            QStringLiteral("http://a.example/"
                           "1.iso\n\n\nmagnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567"
                           "&dn=%E8%AF%BE\n\nhttp://a.example/1.iso"));
        dialog.on_download_clicked();
        const QList<FakeRequest> requests = AddRequests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests.first().messageEncoded);
        const QJsonObject task = SentTask();
        // The three links stand among blank lines but are numbered 0, 1 and 2 without gaps; a
        // counted blank line would push the last one past url[2].
        QCOMPARE(task.value(QStringLiteral("url[0]")).toString(),
                 QStringLiteral("http://a.example/1.iso"));
        QVERIFY(
            task.value(QStringLiteral("url[1]")).toString().startsWith(QLatin1String("magnet:")));
        QCOMPARE(task.value(QStringLiteral("url[2]")).toString(),
                 QStringLiteral("http://a.example/1.iso"));
        QVERIFY(!task.contains(QStringLiteral("url[3]")));
        QCOMPARE(task.value(QStringLiteral("uid")).toString(), QString::number(FakeApi::kUserId));
        QCOMPARE(task.value(QStringLiteral("savepath")).toString(), QString());
        // A missing member would also read as an empty string, so the type is checked separately
        // to prove that it was sent.
        QVERIFY(task.value(QStringLiteral("wp_path_id")).isString());
        QCOMPARE(task.value(QStringLiteral("wp_path_id")).toString(), QString());
        QCOMPARE(task.value(QStringLiteral("ac")).toString(), QStringLiteral("add_task_urls"));
        QCOMPARE(task.value(QStringLiteral("app_ver")).toString(), GetAppVersion());
        // The service took the first two; the duplicate came back refused.
        QCOMPARE(Tasks().size(), 2);
        QCOMPARE(refused, QStringList{QStringLiteral("任务已存在")});
        // Cancelling the failed list closes this dialog as accepted, since the other links were
        // taken.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // The two rows sit on either side of kMaxLinks, so an off-by-one in the comparison fails one
    // of them.
    void linkLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("512 sent") << 512;
        QTest::newRow("513 refused") << 513;
    }

    void linkLimit()
    {
        QFETCH(int, count);
        // The quota is raised well above 513, so that the link limit and not the quota decides the
        // outcome.
        SetQuota(1000, 1000);
        QStringList lines;
        // Each link is followed by a line that is no link. 512 links thus take 1024 lines, which
        // shows that the limit counts links and not lines.
        for (int i = 0; i < count; ++i)
            lines << QStringLiteral("http://a.example/%1").arg(i) << QStringLiteral("not a link");
        NewLinkTaskDialog dialog(nullptr);
        dialog.GetEdit()->setPlainText(lines.join(QLatin1Char('\n')));
        dialog.on_download_clicked();
        // Above the limit nothing is sent at all, not even the first 512 links.
        if (count > NewLinkTaskDialog::kMaxLinks) {
            QCOMPARE(ToastText(dialog), QStringLiteral("任务最大数目为512"));
            QVERIFY(AddRequests().isEmpty());
            return;
        }
        QCOMPARE(AddRequests().size(), 1);
        // Indices start at 0, so the last of 512 links is url[511].
        QCOMPARE(SentTask().value(QStringLiteral("url[511]")).toString(),
                 QStringLiteral("http://a.example/511"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Tasks().size(), 512);
    }

    void outerVipCodeOpensNotice_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("10007") << 10007;
        QTest::newRow("10010") << 10010;
    }

    void outerVipCodeOpensNotice()
    {
        QFETCH(int, code);
        // The refusal is in the outer reply and no encoded data is given; it is this level at
        // which the code opens the notice.
        AnswerAdd({{QStringLiteral("state"), false},
                   {QStringLiteral("errcode"), code},
                   {QStringLiteral("error_msg"), QStringLiteral("需要升级VIP")}});
        NewLinkTaskDialog dialog(nullptr);
        dialog.GetEdit()->setPlainText(QStringLiteral("http://a.example/x"));
        QString shown;
        QStringList buttons;
        // Texts and buttons are collected while the notice is on screen, because isVisible would
        // be false for the buttons once it is rejected.
        DialogTest::WhenModal<CUpgrateVipDlg>([&shown, &buttons](CUpgrateVipDlg *notice) {
            shown = LabelTexts(notice);
            for (CLabelButton *button : notice->findChildren<CLabelButton *>()) {
                if (button->isVisible() && !button->text().isEmpty())
                    buttons.append(button->text());
            }
            notice->reject();
        });
        dialog.on_download_clicked();
        QVERIFY(shown.contains(QStringLiteral("需要升级VIP")));
        // Both purchase buttons, the trial one with its default text.
        buttons.sort();
        // The sort makes the result independent of the order of the child widgets: 升 (U+5347)
        // comes before 购 (U+8D2D).
        QCOMPARE(buttons, QStringList({"升级VIP会员", "购买体验VIP"}));
        QCOMPARE(ToastText(dialog), QString());
        // The typed link stays in the edit after the notice, so it can be sent again.
        QCOMPARE(dialog.GetEdit()->toPlainText(), QStringLiteral("http://a.example/x"));
    }

    // The same code inside the encoded data is only a message.
    void innerVipCodeIsAToast()
    {
        // The outer state is true, so the reply passes the first check and the refusal is found
        // only after decoding the data.
        AnswerAdd({{QStringLiteral("state"), true}},
                  {{QStringLiteral("state"), false},
                   {QStringLiteral("errcode"), 10007},
                   {QStringLiteral("error_msg"), QStringLiteral("内部拒绝")}});
        NewLinkTaskDialog dialog(nullptr);
        dialog.GetEdit()->setPlainText(QStringLiteral("http://a.example/x"));
        dialog.on_download_clicked();
        QCOMPARE(ToastText(dialog), QStringLiteral("内部拒绝"));
        QVERIFY(!dialog.findChild<CUpgrateVipDlg *>());
    }

    void usedUpQuotaRefusesAtTheFake()
    {
        // No reply is scripted here: the usual route of the fake refuses by itself because nothing
        // is left of the quota.
        SetQuota(5, 0);
        NewLinkTaskDialog dialog(nullptr);
        dialog.GetEdit()->setPlainText(QStringLiteral("http://a.example/x"));
        bool noticed = false;
        DialogTest::WhenModal<CUpgrateVipDlg>([&noticed](CUpgrateVipDlg *notice) {
            noticed = true;
            notice->reject();
        });
        dialog.on_download_clicked();
        QVERIFY(noticed);
        QVERIFY(Tasks().isEmpty());
    }

    void failedReplies_data()
    {
        QTest::addColumn<int>("fault"); // 0 none, 1 hang, 2 not JSON
        QTest::addColumn<QString>("toast");
        // The dialog shows the JSON parser's own message. The expected text is taken from Qt by
        // parsing an HTML page, so the test does not depend on Qt's wording.
        QJsonParseError parse;
        QJsonDocument::fromJson("<html><body><h1>502 Bad Gateway</h1></body></html>", &parse);
        QTest::newRow("hang") << 1 << QStringLiteral("网络出现异常");
        QTest::newRow("not JSON") << 2 << parse.errorString();
    }

    void failedReplies()
    {
        QFETCH(int, fault);
        QFETCH(QString, toast);
        // Shortens the wait for the hanging row, which ends only when the request times out.
        CRequestHttps::SetTimeoutMs(300);
        m_api.Service().SetFault(QStringLiteral("POST"),
                                 kHost,
                                 "/lixianssp/",
                                 fault == 1 ? FakeFault::Hanging() : FakeFault::NotJsonBody());
        NewLinkTaskDialog dialog(nullptr);
        dialog.GetEdit()->setPlainText(QStringLiteral("http://a.example/x"));
        dialog.on_download_clicked();
        QCOMPARE(ToastText(dialog), toast);
        // The busy display must be gone after a failure as well, not only after a reply that could
        // be read.
        QVERIFY(dialog.GetBusy()->isHidden());
        // Rejected is also the result a QDialog starts with, so this shows that the dialog was not
        // accepted.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void allAcceptedClosesWithoutFailedList()
    {
        NewLinkTaskDialog dialog(nullptr);
        dialog.GetEdit()->setPlainText(
            QStringLiteral("http://a.example/1.iso\nftp://b.example/2.zip\n"
                           "ed2k://|file|%E7%89%87.mkv|1000|0123456789ABCDEF0123456789ABCDEF|/"));
        // Watches for the failed-link dialog while the links go out; it
        // stops with the test.
        bool failedShown = false;
        QTimer watch;
        // The timer also fires inside the event loop of a modal window. Should the failed list
        // open, it is noted and closed, and the test fails on the flag instead of hanging.
        connect(&watch, &QTimer::timeout, [&failedShown] {
            if (auto *failed
                = qobject_cast<LinkTaskErrorDialog *>(QApplication::activeModalWidget())) {
                failedShown = true;
                failed->reject();
            }
        });
        watch.start(20);
        dialog.on_download_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!failedShown);
        // One link each of http, ftp and ed2k, and the fake takes all three.
        QCOMPARE(Tasks().size(), 3);
    }

    void refusedLinks_data()
    {
        QTest::addColumn<bool>("retry");
        QTest::newRow("retry") << true;
        QTest::newRow("cancel") << false;
    }

    // The fake refuses links it cannot read; retry puts back exactly those.
    void refusedLinks()
    {
        QFETCH(bool, retry);
        NewLinkTaskDialog dialog(nullptr);
        // Two readable links enclose two unreadable ones: an address without a host and a magnet
        // link whose hash is "zz". Two rows in the failed list and two stored tasks are therefore
        // expected.
        dialog.GetEdit()->setPlainText(QStringLiteral(
            "http://a.example/ok.iso\nhttp://\nmagnet:?xt=urn:btih:zz\nftp://b.example/ok.zip"));
        int rows = 0;
        DialogTest::WhenModal<LinkTaskErrorDialog>([&rows, retry](LinkTaskErrorDialog *failed) {
            rows = failed->GetTable()->model()->rowCount();
            if (retry)
                failed->on_retry_clicked();
            else
                failed->on_cancel_clicked();
        });
        dialog.on_download_clicked();
        QCOMPARE(rows, 2);
        QCOMPARE(Tasks().size(), 2);
        if (retry) {
            // After a retry the edit holds just the refused lines in their old order, so sending
            // again does not repeat the accepted links. The dialog is not accepted yet.
            QCOMPARE(dialog.GetEdit()->toPlainText(),
                     QStringLiteral("http://\nmagnet:?xt=urn:btih:zz"));
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        } else {
            // Cancel gives up the refused links, and the dialog closes as accepted because the
            // rest were stored.
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
    }

    // Return sends the links rather than closing with nothing sent.
    void returnSendsTheLinks()
    {
        NewLinkTaskDialog dialog(nullptr);
        dialog.GetEdit()->setPlainText(QStringLiteral("http://a.example/1.iso"));
        // Calls the handler directly, so focus and the delivery of the key event play no part in
        // the result.
        dialog.OnReturnPressed();
        QCOMPARE(AddRequests().size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void quotaLabelAndHelpButton()
    {
        // Two different numbers show which is which in the label: 2992 left comes first, the total
        // of 3000 second.
        SetQuota(3000, 2992);
        NewLinkTaskDialog dialog(nullptr);
        QLabel *label = dialog.GetQuotaLabel();
        const QString text = QStringLiteral("本月配额：剩2992/总3000个");
        QCOMPARE(label->text(), text);
        CLabelButton *help = dialog.GetHelpButton();
        QVERIFY(!help->isHidden());
        // The button follows the measured text, 2 pixels after its end, and not the right edge of
        // the label, which may be wider.
        QCOMPARE(help->x(), label->x() + GetTextWidthWithFont(label->font(), text) + 2);
        // Centred on the label's height: a 14 pixel button beside a 20 pixel label would sit 3
        // pixels lower than the label's top.
        QCOMPARE(help->y(), label->y() + (label->height() - help->height()) / 2);
        QCOMPARE(dialog.GetQuotaInfo().packages.size(), 1);
        // The pop-up's lower right corner 5 pixels above the button's top right.
        const QPoint at = dialog.QuotaMenuPos(QSize(200, 100));
        const QPoint corner = help->mapToGlobal(QPoint(help->width(), 0));
        // For a pop-up of 200 by 100 the top left corner is 200 left of the button's right edge
        // and 105 above its top, the height plus the gap of 5.
        QCOMPARE(at, QPoint(corner.x() - 200, corner.y() - 105));
    }

    void savedFolder_data()
    {
        QTest::addColumn<int>("kind"); // 0 present, 1 deleted, 2 no answer, 3 root
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("storedName");
        QTest::newRow("present") << 0 << QStringLiteral("保存到: 学习资料")
                                 << QStringLiteral("学习资料");
        // When the service no longer knows the folder, the dialog falls back to its default: the
        // name becomes 云下载 and the stored id is emptied.
        QTest::newRow("deleted") << 1 << QStringLiteral("保存到: 云下载")
                                 << QStringLiteral("云下载");
        // A lookup without an answer keeps the saved folder as it is, unlike one that finds the
        // folder gone.
        QTest::newRow("no answer")
            << 2 << QStringLiteral("保存到: 学习资料") << QStringLiteral("学习资料");
        // Id 0 with an empty name is displayed as the root folder, but the display name is not
        // written back: the stored name stays empty.
        QTest::newRow("empty name") << 3 << QStringLiteral("保存到: 根目录") << QString();
    }

    void savedFolder()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        QFETCH(QString, storedName);
        const qint64 folder = m_api.AddFolder(QStringLiteral("学习资料"));
        // The offset gives an id that belongs to no folder in the fake account, which stands for a
        // deleted one.
        QString id = QString::number(kind == 1 ? folder + 100000 : folder);
        if (kind == 3)
            id = QStringLiteral("0");
        SaveFolder(id, kind == 3 ? QString() : QStringLiteral("学习资料"));
        // The fault must be set before the dialog is constructed, because the constructor is what
        // looks the folder up. The short timeout ends the wait for the hanging reply.
        if (kind == 2) {
            CRequestHttps::SetTimeoutMs(300);
            m_api.Service().SetFault(QStringLiteral("GET"),
                                     QString::fromLatin1(ServiceHosts::kApi),
                                     "/pc/category/get",
                                     FakeFault::Hanging());
        }
        NewLinkTaskDialog dialog(nullptr);
        QCOMPARE(dialog.GetSaveLabel()->text(), shown);
        // Opened after the dialog was built, so it reads what the dialog left in the file and not
        // just what SaveFolder put there.
        QSettings saved(LinkFile(), QSettings::IniFormat);
        QCOMPARE(saved.value(QStringLiteral("linktask_path_name")).toString(), storedName);
        // Only the deleted folder loses its id; the root row keeps "0", which is different from an
        // empty id.
        QCOMPARE(saved.value(QStringLiteral("linktask_path_id")).toString(),
                 kind == 1 ? QString() : id);
        if (kind == 2)
            QCOMPARE(ToastText(dialog), QStringLiteral("网络异常，请稍后再试"));
        // The folder goes with the links.
        m_api.Service().ClearFaults();
        // With the fault lifted, the request must carry the same id that was stored: empty for the
        // deleted folder, "0" for the root.
        dialog.GetEdit()->setPlainText(QStringLiteral("http://a.example/saved.iso"));
        dialog.on_download_clicked();
        QCOMPARE(SentTask().value(QStringLiteral("wp_path_id")).toString(),
                 kind == 1 ? QString() : id);
    }

    void pickedFolderIsRemembered()
    {
        const qint64 folder = m_api.AddFolder(QStringLiteral("电影"));
        // The picker is set on the class and replaces the folder window. It hands over an id only,
        // so the name in the label has to come from a lookup of that folder.
        NewLinkTaskDialog::SetFolderPicker([folder](QWidget *, QString *id) {
            *id = QString::number(folder);
            return true;
        });
        {
            // The inner scope destroys the first dialog before the second is built, so the folder
            // can reach the second one only through what was saved.
            NewLinkTaskDialog dialog(nullptr);
            dialog.on_change_save_path_clicked();
            QCOMPARE(dialog.GetSaveLabel()->text(), QStringLiteral("保存到: 电影"));
        }
        // The static picker outlives the dialogs and would affect later tests, so it is taken out
        // as soon as it has been used.
        NewLinkTaskDialog::SetFolderPicker({});
        NewLinkTaskDialog again(nullptr);
        QCOMPARE(again.GetSaveId(), QString::number(folder));
        QCOMPARE(again.GetSaveLabel()->text(), QStringLiteral("保存到: 电影"));
    }

    void longFolderNameIsElided()
    {
        const QString name = QStringLiteral(
            "一个非常非常长的文件夹名字用来看看中间省略是否正确显示在标签里面的效果如何呢");
        const qint64 folder = m_api.AddFolder(name);
        // The folder exists in the account under the same name, so the lookup confirms it and the
        // full long name reaches the label.
        SaveFolder(QString::number(folder), name);
        NewLinkTaskDialog dialog(nullptr);
        const QString text = dialog.GetSaveLabel()->text();
        // U+2026 is the single ellipsis character, not three dots; it proves that the text was
        // shortened.
        QVERIFY(text.contains(QChar(0x2026)));
        // The shortened text, prefix included, has to leave at least 2 pixels of the label's width
        // free.
        QVERIFY(GetTextWidth(text) <= dialog.GetSaveLabel()->width() - 2);
        auto *change = DialogTest::Child<QPushButton>(&dialog, "change_save_path");
        // The change button stands 6 pixels after the shortened text, so its position must be
        // worked out after eliding and not from the full name.
        QCOMPARE(change->x(), dialog.GetSaveLabel()->x() + GetTextWidth(text) + 6);
    }
};

// As the test class is declared in this source file, its moc output is included below; without it
// the Qt meta-object code would be missing at link time.
VYN_TEST_MAIN(TestNewLinkTask)
#include "tst_newlinktask.moc"
