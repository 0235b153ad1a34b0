// The list of the account's own shares against the fake service: its rows,
// what a selection offers, and the operations on the selected shares.
#include "MyShareFixture.h"
#include "client/core/SettingManager.h"
#include "client/records/CNode.h"
#include "client/records/FileListRequest.h"
#include "client/share/CShareItem.h"
#include "client/share/CShareView.h"
#include "client/share/CVisitCodeWnd.h"
#include "client/share/ShareFileDialog.h"
#include "client/share/ShareFileWnd.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/FolderPageWaiter.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/support/DialogTest.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <memory>

namespace {
const QString kShares = QString::fromLatin1(ShareFolderId);
// Starts every copied text, even when no link follows.
const QString kHeader = QStringLiteral("复制单个分享链接和访问码到Vyn App可以直接打开\n");
} // namespace

// Drives a bare CShareView, without the page around it. A test adds shares to the fixture, calls
// Load and Select, and starts an operation. It then checks the request that was sent, the
// service's data, the row and the message. Operations that open a modal dialog block until it
// closes, so the code that answers it must be set up before the call.
class TestShareView : public QObject
{
    Q_OBJECT

    FakeApi m_api;
    std::unique_ptr<MyShareFixture> m_shares;
    std::unique_ptr<QWidget> m_host;
    // Owned by m_host as its parent: it goes when cleanup resets the host and must not be used
    // until the next init.
    CShareView *m_view = nullptr;
    // Records notifyMessage: the first argument is the text, the second an int that differs
    // between kinds of message.
    std::unique_ptr<QSignalSpy> m_toasts;
    QStringList m_opened;
    // Texts of the message boxes answered, or of any dialog the watch closed.
    QStringList m_dialogs;
    // Connected in init but started only by a test that expects no dialog, where one would
    // otherwise block the run.
    QTimer m_dialogWatch;

    void Load()
    {
        // The request for the share folder is stored first, then the view is sent there. Serve
        // lets the service answer, and CheckData takes the answer in.
        DataCenter::GetInstance()->SetFileListRequest(kShares, 0, QString(), QString(), 0, 0);
        m_view->SetNavPosition(kShares, 0, true);
        m_shares->Serve();
        QVERIFY(m_view->CheckData());
    }

    void Select(const QStringList &ids)
    {
        for (const QString &id : ids)
            m_view->SetItemSelected(id, true);
        // The ids must come back in the order they were selected, not in the list's order;
        // copyLinks relies on this. Nothing is cleared first, as init gives each test a new view.
        QCOMPARE(m_view->GetSelectedIds(), ids);
    }

    QStringList ShownIds() const
    {
        QStringList ids;
        for (const CNode *entry : m_view->GetNode().GetChildren())
            ids.append(entry->GetId());
        return ids;
    }

    CShareItem *Row(const QString &id) const
    {
        // The cast is unchecked: it holds because this view's rows are CShareItem. A null pointer
        // passes through it as null, so a caller unsure of the id must check.
        return static_cast<CShareItem *>(m_view->GetItemById(id));
    }

    QString LastToast() const
    {
        // An empty text stands for no message at all, so comparing it with a real text fails
        // cleanly instead of reading from an empty spy.
        return m_toasts->isEmpty() ? QString() : m_toasts->last().first().toString();
    }

    QList<FakeRequest> Updates() const
    {
        // Code changes, switching automatic renewal and cancelling all post to this address;
        // renewal uses reshare instead.
        return m_api.RequestsTo(QStringLiteral("POST"), "/pc/share/updateshare");
    }

    // The list asked for its first page again.
    bool ReloadRequested() const
    {
        // Two things must hold: the stored request names the first page of the share folder, and
        // the node held for that folder is gone. The request alone could still be the one from
        // Load.
        FileListRequest request;
        DataCenter::GetInstance()->GetFileListRequest(&request);
        return request.cid == kShares && request.page == 0
               && !DataCenter::GetInstance()->IsDirNodeExist(kShares);
    }

    // Answers the next message boxes in turn.
    void AnswerBoxes(QList<bool> answers)
    {
        if (answers.isEmpty())
            return;
        // Call this before the operation that opens the box. With {true, false} the first box is
        // accepted, then the handler sets itself up again with {false} for the second. The list is
        // captured by value, since the handler runs after this call has returned.
        DialogTest::WhenModal<MyMessageBox>([this, answers](MyMessageBox *box) {
            // The text is read before the box is closed, so m_dialogs keeps the questions in the
            // order they were asked.
            m_dialogs.append(box->findChild<QLabel *>(QStringLiteral("textLabel"))->text());
            answers.first() ? box->accept() : box->reject();
            AnswerBoxes(answers.mid(1));
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        WidgetFixture::UseFixedFont();
        SettingManager::GetInstance()->SetUseHttps(false);
        m_shares = std::make_unique<MyShareFixture>(m_api);
        // Takes the place of the viewer, so a page the view wants to open lands in m_opened and
        // the test can compare its address.
        SetDocViewerStarter([this](QString url, QString) {
            m_opened.append(url);
            return 1;
        });
    }

    void cleanupTestCase() { m_shares.reset(); }

    void init()
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(1000, 600);
        m_view = new CShareView(m_host.get(), 40, 40);
        m_view->setGeometry(0, 0, 995, 560);
        m_host->show();
        m_view->UpdateLayout();
        // The spy needs a living view, so it is made anew for each test after the view.
        m_toasts = std::make_unique<QSignalSpy>(m_view, &CShareView::notifyMessage);
        // Closes whatever dialog opens while it runs.
        m_dialogWatch.setInterval(20);
        // The connection is made before every test and data row; cleanup has to undo it, or the
        // dialogs would be handled once more with each round.
        connect(&m_dialogWatch, &QTimer::timeout, this, [this] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                m_dialogs.append(dialog->windowTitle());
                // Closing the dialog ends its modal loop, so the blocked call returns and the test
                // can report the title it found.
                dialog->close();
            }
        });
    }

    void cleanup()
    {
        // Both steps are needed: stop ends the ticking, disconnect removes the slot that the next
        // init connects again.
        m_dialogWatch.stop();
        m_dialogWatch.disconnect();
        // The spy is dropped before the view it listens to, and the view before the shares it
        // shows are cleared.
        m_toasts.reset();
        m_host.reset();
        m_shares->Reset();
        m_opened.clear();
        m_dialogs.clear();
    }

    void rowShowsTheShare_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("valid");
        // Seven days of 86400 seconds after kNow, the end that the fixture's ordinary shares have.
        const QString week = CNode::FormatTimeText(MyShareFixture::kNow + 7 * 86400);
        QTest::newRow("active") << "active"
                                << "正常"
                                << "#00B2CC" << week;
        // With automatic renewal on, the row shows that setting in place of the end time, though
        // the share still has one.
        QTest::newRow("automatic renewal") << "active+auto"
                                           << "正常"
                                           << "#00B2CC"
                                           << "自动续期";
        QTest::newRow("never expires") << "forever"
                                       << "正常"
                                       << "#00B2CC"
                                       << "长期";
        // The end lies 60 seconds before kNow. An expired share still shows that time, unlike a
        // refused one, which shows a fixed word.
        QTest::newRow("expired on the service's clock")
            << "expired"
            << "已过期"
            << "#1A2734" << CNode::FormatTimeText(MyShareFixture::kNow - 60);
        QTest::newRow("refused") << "failed"
                                 << "审核失败"
                                 << "#FF4823"
                                 << "已失效";
        QTest::newRow("under review") << "review"
                                      << "审核中"
                                      << "#2777F8" << week;
        // The share has a normal end time, but the violation replaces the text and colour of its
        // state.
        QTest::newRow("blocked content") << "appeal"
                                         << "违规"
                                         << "#FF4823" << week;
    }

    void rowShowsTheShare()
    {
        QFETCH(QString, words);
        QFETCH(QString, state);
        QFETCH(QString, color);
        QFETCH(QString, valid);
        m_shares->Add(QStringLiteral("s1"), words);
        Load();
        CShareItem *row = Row(QStringLiteral("s1"));
        QVERIFY(row);
        QCOMPARE(row->GetState()->text(), state);
        // The whole style sheet is compared, so any further style on this label would make the
        // test fail.
        QCOMPARE(row->GetState()->styleSheet(), QStringLiteral("color:%1;").arg(color));
        QCOMPARE(row->GetValidTime()->text(), valid);
        QCOMPARE(row->GetReceiveCount()->text(), QStringLiteral("0"));
        // The name label carries the share's id as its data, next to the text it shows.
        QCOMPARE(row->GetName()->GetData().toString(), QStringLiteral("s1"));
    }

    void selectionFlags_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<bool>("vip");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("hasCode");
        QTest::addColumn<int>("mode");
        // The flags are bits that a mixed selection combines: expired and active together give
        // expired | active.
        const int active = CShareView::kActive;
        const int failed = CShareView::kFailed;
        const int expired = CShareView::kExpired;
        const int definable = CShareView::kCodeDefinable;
        const int appeal = CShareView::kAppealable;
        // VIP alone does not make codes definable: with nothing but failed shares the result is
        // the failed bit only.
        QTest::newRow("failed only") << QStringList{"failed", "snapfail"} << true << failed << false
                                     << int(CShareView::kRenew);
        QTest::newRow("failed with a code tells no code")
            << QStringList{"failed+code"} << true << failed << false << int(CShareView::kRenew);
        // The expired share adds its bit but has no say in the mode, which comes from the active
        // one.
        QTest::newRow("expired and active: the active one's mode")
            << QStringList{"expired", "active"} << false << (expired | active) << false
            << int(CShareView::kRenewalOn);
        // VIP is on, yet the definable bit is missing for an expired share. Its existing code is
        // reported all the same.
        QTest::newRow("expired alone")
            << QStringList{"expired+code"} << true << expired << true << int(CShareView::kRenew);
        // A share under review counts as active here, and its renewal setting counts as well.
        // Switching off is offered only when none is left to switch on.
        QTest::newRow("all renewing automatically")
            << QStringList{"active+auto", "review+auto"} << false << active << false
            << int(CShareView::kRenewalOff);
        // The odd one stands in the middle, so looking at just the first or the last share would
        // give the wrong mode.
        QTest::newRow("one without automatic renewal wins")
            << QStringList{"active+auto", "active", "active+auto"} << false << active << false
            << int(CShareView::kRenewalOn);
        // kRenew is also the mode when there is nothing to switch on or off, so it does not by
        // itself mean that a share has expired.
        QTest::newRow("never expiring offers no renewal")
            << QStringList{"forever"} << false << active << false << int(CShareView::kRenew);
        // VIP makes the codes definable, and a single share with a code sets hasCode for the whole
        // selection.
        QTest::newRow("codes definable, one has a code")
            << QStringList{"active", "active+code"} << true << (active | definable) << true
            << int(CShareView::kRenewalOn);
        QTest::newRow("codes definable, none has one")
            << QStringList{"active"} << true << (active | definable) << false
            << int(CShareView::kRenewalOn);
        QTest::newRow("one appealable") << QStringList{"appeal"} << false << (active | appeal)
                                        << false << int(CShareView::kRenewalOn);
        // An appeal concerns one share, so a second selected share removes the bit although the
        // first could still be appealed.
        QTest::newRow("appealable among others is not")
            << QStringList{"appeal", "active"} << false << active << false
            << int(CShareView::kRenewalOn);
    }

    void selectionFlags()
    {
        QFETCH(QStringList, selection);
        QFETCH(bool, vip);
        QFETCH(int, flags);
        QFETCH(bool, hasCode);
        QFETCH(int, mode);
        m_shares->Vip(vip);
        QStringList ids;
        for (int i = 0; i < selection.size(); ++i) {
            ids.append(QStringLiteral("s%1").arg(i));
            m_shares->Add(ids.last(), selection.at(i));
        }
        // Never selected: if the view counted rows outside the selection, its expired bit or its
        // code would show up in the results.
        m_shares->Add(QStringLiteral("other"), QStringLiteral("expired+code"));
        Load();
        Select(ids);
        // Start values that cannot pass by accident: -1 is no expected flag set, and the code flag
        // begins as the opposite of the expected one. The test fails if either is left unwritten.
        int gotFlags = -1;
        bool gotCode = !hasCode;
        QCOMPARE(m_view->GetSelectionFlags(&gotFlags, &gotCode), mode);
        QCOMPARE(gotFlags, flags);
        QCOMPARE(gotCode, hasCode);
    }

    void copyLinks_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("text");
        // With every share failed the clipboard is still replaced, by the header alone.
        QTest::newRow("failed only: the header line")
            << QStringList{"failed", "failed+code"} << QString();
        // Without a code the password parameter stays in the link with an empty value.
        QTest::newRow("no access code")
            << QStringList{"active"} << MyShareFixture::Url("s0") + "?password=#\n分享s0";
        // s1 has failed and leaves no gap: the texts of s0 and s2 follow each other with one blank
        // line between them, and none after the last.
        QTest::newRow("in selection order, the failed left out")
            << QStringList{"expired+code", "failed", "active"}
            << MyShareFixture::Url("s0") + "?password=k9m2#\n分享s0\n\n" + MyShareFixture::Url("s2")
                   + "?password=#\n分享s2";
    }

    void copyLinks()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, text);
        QStringList ids;
        for (int i = 0; i < selection.size(); ++i) {
            ids.append(QStringLiteral("s%1").arg(i));
            // Here the later share is the newer one: s0 gets kNow - 100, s2 kNow - 98, so the list
            // shows s2, s1, s0.
            m_shares->Add(ids.last(), selection.at(i), MyShareFixture::kNow - 100 + i);
        }
        Load();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // Selected in reverse of the list's order, which is newest first.
        Select(ids);
        m_view->CopySelectedLinks();
        QCOMPARE(QApplication::clipboard()->text(), kHeader + text);
        QCOMPARE(LastToast(), QStringLiteral("复制成功"));
    }

    void copyWithoutSelectionDoesNothing()
    {
        m_shares->Add(QStringLiteral("s1"), QStringLiteral("active"));
        Load();
        // A marker text: with nothing selected it must survive, so not even the header may be
        // written.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        m_view->CopySelectedLinks();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(m_toasts->isEmpty());
    }

    // The first share has no code: all of them get one from the service,
    // without the editor.
    void addingCodesAsksNothing()
    {
        m_shares->Vip(true);
        // The first selected share decides: s1 has no code, so this is adding, even though s2 has
        // one already.
        m_shares->Add(QStringLiteral("s1"), QStringLiteral("active"));
        m_shares->Add(QStringLiteral("s2"), QStringLiteral("active+code"));
        Load();
        Select({QStringLiteral("s1"), QStringLiteral("s2")});
        // If an editor opened after all, the call below would block. The watch closes it and notes
        // its title, which the check on m_dialogs then finds.
        m_dialogWatch.start();
        // True tells the caller to refresh the page; of the code changes tested here, only adding
        // returns it.
        QVERIFY(m_view->ChangeSelectedCode());
        m_dialogWatch.stop();
        QVERIFY(m_dialogs.isEmpty());
        QCOMPARE(Updates().size(), 1);
        // This value asks the service to choose the codes itself.
        QCOMPARE(Updates().first().form.value("receive_code"), QStringLiteral("1"));
        // Every id is followed by a comma, the last one too.
        QCOMPARE(Updates().first().form.value("share_code"), QStringLiteral("s1,s2,"));
        for (const char *code : {"s1", "s2"}) {
            const FakeShare share = m_shares->Share(QString::fromLatin1(code));
            QCOMPARE(share.receiveCode.size(), 4);
            // s2 had the fixture's code before, so adding also replaces codes that exist.
            QVERIFY(share.receiveCode != QLatin1String(MyShareFixture::kCode));
            // A code chosen by the service must not be marked as the user's own.
            QVERIFY(!share.customCode);
        }
        QCOMPARE(LastToast(), QStringLiteral("添加访问码成功"));
        QVERIFY(ReloadRequested());
    }

    void changingCodesOpensTheEditor_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("current");
        // The editor shows the present code of a single share; for several shares the title
        // changes and the field stays empty.
        QTest::newRow("one share") << QStringList{"s1"} << true << "变更访问码"
                                   << "k9m2";
        QTest::newRow("several share one code")
            << QStringList{"s1", "s2"} << true << "批量变更访问码"
            << "";
        QTest::newRow("declined") << QStringList{"s1"} << false << "变更访问码"
                                  << "k9m2";
    }

    void changingCodesOpensTheEditor()
    {
        QFETCH(QStringList, selection);
        QFETCH(bool, accept);
        QFETCH(QString, title);
        QFETCH(QString, current);
        m_shares->Vip(true);
        m_shares->Add(QStringLiteral("s1"), QStringLiteral("active+code"));
        m_shares->Add(QStringLiteral("s2"), QStringLiteral("active"));
        Load();
        // s1 has a code and is selected first, which leads to the editor even when s2, which has
        // none, is selected too.
        Select(selection);
        QString shownTitle;
        QString shownCurrent;
        // Runs inside ChangeSelectedCode, while the editor's modal loop blocks it, so the locals
        // captured by reference are still alive.
        DialogTest::WhenModal<CVisitCodeWnd>([&](CVisitCodeWnd *editor) {
            shownTitle = editor->windowTitle();
            shownCurrent = DialogTest::Child<QLineEdit>(editor, "oldlineEdit")->text();
            QTest::keyClicks(editor->GetNewCodeEdit(), QStringLiteral("ab12"));
            accept ? editor->onConfirmBtnClick() : editor->onCancelBtnClick();
        });
        // Only adding codes refreshes the page.
        QVERIFY(!m_view->ChangeSelectedCode());
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownCurrent, current);
        if (!accept) {
            QVERIFY(Updates().isEmpty());
            QVERIFY(m_toasts->isEmpty());
            return;
        }
        // One request covers the whole selection, however many shares it has.
        QCOMPARE(Updates().size(), 1);
        for (const QString &code : selection)
            QCOMPARE(m_shares->Share(code).receiveCode, QStringLiteral("ab12"));
        QCOMPARE(LastToast(), QStringLiteral("变更访问码成功"));
        QCOMPARE(m_view->GetNode().GetChildren().size(), 2);
        // No Serve ran since the change, so these codes were written into the list by the view
        // itself. A share outside the selection must keep its empty code.
        for (const CNode *entry : m_view->GetNode().GetChildren()) {
            QCOMPARE(entry->GetPickCode(),
                     selection.contains(entry->GetId()) ? QStringLiteral("ab12")
                                                        : QStringLiteral(""));
        }
    }

    void refusedCodeChange_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("toast");
        // The same refusal is told in two ways, depending on whether the selected share had a
        // code.
        QTest::newRow("adding") << "active"
                                << "添加访问码失败";
        QTest::newRow("changing") << "active+code"
                                  << "变更访问码失败";
    }

    void refusedCodeChange()
    {
        QFETCH(QString, words);
        QFETCH(QString, toast);
        m_shares->Add(QStringLiteral("s1"), words);
        Load();
        Select({QStringLiteral("s1")});
        // Gone on the service behind the list's back.
        m_shares->Reset();
        // Only the share with a code opens the editor; adding one goes straight to the service.
        DialogTest::WhenModal<CVisitCodeWnd>([](CVisitCodeWnd *editor) {
            QTest::keyClicks(editor->GetNewCodeEdit(), QStringLiteral("zz99"));
            editor->onConfirmBtnClick();
        });
        // A refused change asks for no page refresh, not even when codes were being added.
        QVERIFY(!m_view->ChangeSelectedCode());
        QCOMPARE(LastToast(), toast);
        // These refusals carry 2 as the message's second argument, the refused renewal below
        // carries 1.
        QCOMPARE(m_toasts->last().at(1).toInt(), 2);
        QCOMPARE(ShownIds(), QStringList{QStringLiteral("s1")});
    }

    void automaticRenewalFlipsTheRow()
    {
        // One share of each kind, each 10 seconds older than the last, so the list order is s1 to
        // s4.
        m_shares->Add(QStringLiteral("s1"), QStringLiteral("active"), MyShareFixture::kNow - 10);
        m_shares->Add(QStringLiteral("s2"), QStringLiteral("expired"), MyShareFixture::kNow - 20);
        m_shares->Add(QStringLiteral("s3"), QStringLiteral("forever"), MyShareFixture::kNow - 30);
        m_shares->Add(
            QStringLiteral("s4"), QStringLiteral("active+auto"), MyShareFixture::kNow - 40);
        Load();
        Select({QStringLiteral("s1"),
                QStringLiteral("s2"),
                QStringLiteral("s3"),
                QStringLiteral("s4")});
        // The result names the action tried: 2 for switching automatic renewal, 1 for a renewal, 0
        // when nothing was done.
        QCOMPARE(m_view->SetAutoRenewal(CShareView::kRenewalOn), 2);
        QCOMPARE(Updates().size(), 1);
        // Only s1 is sent: s2 has expired, s3 never expires and s4 already renews itself.
        QCOMPARE(Updates().first().form.value("share_code"), QStringLiteral("s1,"));
        QCOMPARE(Updates().first().form.value("auto_renewal"), QStringLiteral("1"));
        QVERIFY(m_shares->Share(QStringLiteral("s1")).autoRenewal);
        QCOMPARE(LastToast(), QStringLiteral("设置自动续期成功"));
        // The row reads the new setting before the list comes back.
        QCOMPARE(Row(QStringLiteral("s1"))->GetValidTime()->text(), QStringLiteral("自动续期"));
        QVERIFY(ReloadRequested());
        m_shares->Serve();
        QTRY_VERIFY(!m_view->GetWaiter()->IsPolling());
        // Nothing is selected again, so the selection has to outlast the reload. By now s1 and s4
        // both renew automatically, and both are switched off.
        QCOMPARE(m_view->SetAutoRenewal(CShareView::kRenewalOff), 2);
        QCOMPARE(Updates().last().form.value("share_code"), QStringLiteral("s1,s4,"));
        QCOMPARE(Updates().last().form.value("auto_renewal"), QStringLiteral("0"));
        QVERIFY(!m_shares->Share(QStringLiteral("s4")).autoRenewal);
        QCOMPARE(LastToast(), QStringLiteral("取消自动续期成功"));
        // With the setting off, the row goes back to showing the end time, a week after kNow.
        QCOMPARE(Row(QStringLiteral("s4"))->GetValidTime()->text(),
                 CNode::FormatTimeText(MyShareFixture::kNow + 7 * 86400));
    }

    void refusedAutomaticRenewal()
    {
        m_shares->Add(QStringLiteral("s1"), QStringLiteral("active"));
        Load();
        Select({QStringLiteral("s1")});
        // Empties the service while the list keeps its row, so the request is sent and refused.
        m_shares->Reset();
        // Still 2: the result says that a switch was tried, not that it worked.
        QCOMPARE(m_view->SetAutoRenewal(CShareView::kRenewalOn), 2);
        QCOMPARE(LastToast(), QStringLiteral("设置自动续期失败"));
        // The entry may change only once the service has agreed.
        QVERIFY(!m_view->GetNode().GetChildren().first()->IsAutoRenewal());
    }

    // Expired by state, yet it never expires: neither renewed nor switched.
    void neverExpiringShareIsLeftAlone()
    {
        m_shares->Add(QStringLiteral("s1"), QStringLiteral("forever"));
        m_api.Service().Edit([](FakeState &state) {
            // Sets the state directly, because 7 reads as expired and is renewable by its number,
            // while the share itself has no end.
            state.Record(FakeApi::kUserId).shares[QStringLiteral("s1")].state = 7;
            return 0;
        });
        Load();
        Select({QStringLiteral("s1")});
        // All three modes must return 0 before asking or sending anything.
        for (int mode : {CShareView::kRenew, CShareView::kRenewalOn, CShareView::kRenewalOff})
            QCOMPARE(m_view->SetAutoRenewal(mode), 0);
        QVERIFY(m_dialogs.isEmpty());
        QVERIFY(Updates().isEmpty());
        QVERIFY(m_toasts->isEmpty());
    }

    // Renewal asks first, then renews only the expired shares of the
    // selection: one through the share dialog, several with a toast.
    void renewalTakesOnlyTheExpired_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("renewed");
        QTest::addColumn<bool>("dialog");
        // s2 is still active, so just one share is renewed, and that one is shown in the share
        // dialog.
        QTest::newRow("expired and active") << QStringList{"s1", "s2"} << true << "s1," << true;
        QTest::newRow("two expired") << QStringList{"s1", "s3"} << true << "s1,s3," << false;
        QTest::newRow("declined") << QStringList{"s1", "s2"} << false << "" << false;
    }

    void renewalTakesOnlyTheExpired()
    {
        QFETCH(QStringList, selection);
        QFETCH(bool, confirm);
        QFETCH(QString, renewed);
        QFETCH(bool, dialog);
        m_shares->Add(QStringLiteral("s1"), QStringLiteral("expired"), MyShareFixture::kNow - 10);
        m_shares->Add(QStringLiteral("s2"), QStringLiteral("active"), MyShareFixture::kNow - 20);
        m_shares->Add(QStringLiteral("s3"), QStringLiteral("expired"), MyShareFixture::kNow - 30);
        Load();
        Select(selection);
        AnswerBoxes({confirm});
        bool shown = false;
        // Just one of the rows opens the share dialog, so this looks for it instead of expecting
        // it. The confirmation box fails the cast and is left to AnswerBoxes. Rejecting the dialog
        // lets SetAutoRenewal return.
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, [&shown] {
            if (auto *wnd = qobject_cast<ShareFileWnd *>(QApplication::activeModalWidget())) {
                shown = true;
                wnd->reject();
            }
        });
        watch.start();
        QCOMPARE(m_view->SetAutoRenewal(CShareView::kRenew), confirm ? 1 : 0);
        QCOMPARE(m_dialogs, QStringList{QStringLiteral("确定续期分享？")});
        const QList<FakeRequest> sent
            = m_api.RequestsTo(QStringLiteral("POST"), "/pc/share/reshare");
        if (!confirm) {
            QVERIFY(sent.isEmpty());
            return;
        }
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("share_code"), renewed);
        QCOMPARE(shown, dialog);
        if (!dialog)
            QCOMPARE(LastToast(), QStringLiteral("续期成功"));
        // The trailing comma would give an empty last id: "s1,s3," has to split into s1 and s3
        // only.
        for (const QString &code : renewed.split(QLatin1Char(','), Qt::SkipEmptyParts))
            QVERIFY(m_shares->Share(code).expireTime > MyShareFixture::kNow);
        // The active share keeps the end it was added with, whether it was selected or not.
        QCOMPARE(m_shares->Share(QStringLiteral("s2")).expireTime,
                 MyShareFixture::kNow + 7 * 86400);
        QVERIFY(ReloadRequested());
    }

    void refusedRenewalWarns()
    {
        m_shares->Add(QStringLiteral("s1"), QStringLiteral("expired"));
        Load();
        Select({QStringLiteral("s1")});
        m_shares->Reset();
        AnswerBoxes({true});
        // 1 even though the service refused: the user confirmed and the renewal was tried.
        QCOMPARE(m_view->SetAutoRenewal(CShareView::kRenew), 1);
        QCOMPARE(LastToast(), QStringLiteral("分享不存在"));
        QCOMPARE(m_toasts->last().at(1).toInt(), 1);
    }

    void cancelRemovesTheRows_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }

    void cancelRemovesTheRows()
    {
        QFETCH(bool, confirm);
        for (const char *code : {"s1", "s2", "s3"})
            m_shares->Add(QString::fromLatin1(code), QStringLiteral("active"));
        Load();
        Select({QStringLiteral("s1"), QStringLiteral("s3")});
        AnswerBoxes({confirm});
        m_view->CancelSelectedShares();
        QCOMPARE(m_dialogs,
                 QStringList{QStringLiteral("确定取消分享吗？取消后将删除此分享记录！")});
        // The selection is cleared in both cases, even when the user declines and all three rows
        // stay.
        QVERIFY(m_view->GetSelectedIds().isEmpty());
        if (!confirm) {
            QVERIFY(Updates().isEmpty());
            QCOMPARE(ShownIds().size(), 3);
            return;
        }
        // Cancelling goes to the same address as the other changes; the action field tells it
        // apart.
        QCOMPARE(Updates().first().form.value("action"), QStringLiteral("cancel"));
        QCOMPARE(FakeShareHelpers::ShareCodes(m_api.Service(), FakeApi::kUserId),
                 QStringList{QStringLiteral("s2")});
        // The rows are gone before the service sends a new list. The same check after the reload
        // shows that the new list agrees.
        QCOMPARE(ShownIds(), QStringList{QStringLiteral("s2")});
        QCOMPARE(LastToast(), QStringLiteral("取消成功"));
        QVERIFY(ReloadRequested());
        m_shares->Serve();
        QTRY_VERIFY(!m_view->GetWaiter()->IsPolling());
        QCOMPARE(ShownIds(), QStringList{QStringLiteral("s2")});
    }

    void refusedCancelKeepsTheRows()
    {
        m_shares->Add(QStringLiteral("s1"), QStringLiteral("active"));
        Load();
        Select({QStringLiteral("s1")});
        m_shares->Reset();
        AnswerBoxes({true});
        m_view->CancelSelectedShares();
        QCOMPARE(LastToast(), QStringLiteral("取消失败"));
        // A refusal leaves the row in place but still clears the selection, as declining does.
        QCOMPARE(ShownIds(), QStringList{QStringLiteral("s1")});
        QVERIFY(m_view->GetSelectedIds().isEmpty());
    }

    void appealOpensTheSnapshotsPage()
    {
        m_shares->Add(QStringLiteral("s1"), QStringLiteral("appeal"));
        Load();
        // Nothing is selected yet, so no page may open.
        m_view->AppealSelected();
        QVERIFY(m_opened.isEmpty());
        Select({QStringLiteral("s1")});
        m_view->AppealSelected();
        QCOMPARE(m_opened, QStringList{MyShareFixture::AppealUrl(QStringLiteral("s1"))});
    }

    void openShowsTheShare()
    {
        m_shares->Add(QStringLiteral("s1"), QStringLiteral("active+code"));
        Load();
        QString title;
        // Set up before OpenItem, which returns only after this handler has rejected the dialog.
        DialogTest::WhenModal<ShareFileDialog>([&title](ShareFileDialog *dialog) {
            title = dialog->GetTitleLabel()->text();
            dialog->reject();
        });
        m_view->OpenItem(QStringLiteral("s1"));
        // Opening a share also selects it.
        QCOMPARE(m_view->GetSelectedIds(), QStringList{QStringLiteral("s1")});
        QVERIFY2(title.endsWith(QStringLiteral("的分享")), qPrintable(title));
        // A share gone from the list opens nothing.
        m_view->OpenItem(QStringLiteral("gone"));
        QCOMPARE(m_view->GetSelectedIds(), QStringList{QStringLiteral("s1")});
    }
};

VYN_TEST_MAIN(TestShareView)
#include "tst_shareview.moc"
