// A newcomer shares a folder on a real display: the demo service as
// ./scripts/run-demo starts it, Vyn signed in through its login window, the
// folder "文档" shared from its context menu through the first-share notice,
// the agreement and the confirmation, a custom access code set in the share
// dialog's code editor, then the share found under the navigator's shares
// entry and its link copied from there. Each step is read back from the
// service; the pictures of the code editor, the share dialog and the
// my-shares page go to the gallery's folder.
#include "DemoWalkTest.h"
#include "testing/support/TestMain.h"
#include "testing/support/X11Desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonObject>

using namespace X11Desktop;

namespace {
constexpr int kWalkWaitMs = DemoWalkClient::kWaitMs;
const QString kFolder = QStringLiteral("文档");
const QString kCustomCode = QStringLiteral("ab12");

// The context menu opens at the pointer; "分享" is its third 30-pixel entry.
const QPoint kShareEntry(75, 76);
// The notice's "下一步" and the agreement's "同意".
const QPoint kNoticeNext(200, 337);
const QPoint kAgree(620, 636);
// The share dialog: its access-code row (the change-code button sits right of
// the system code while there is no custom one) and its close button.
const QPoint kChangeCode(178, 240);
const QRect kCodeRow(100, 228, 260, 24);
const QPoint kDialogClose(450, 23);
// The code editor's field for the new code.
const QPoint kNewCodeField(208, 104);
// The navigator's shares entry, the first row of the my-shares list and the
// tool bar's "复制链接" once a row is selected.
const QPoint kSharesEntry(140, 216);
const QPoint kFirstShare(450, 216);
const QPoint kCopyLink(466, 141);
// The shares page right of the navigator.
const QRect kSharesPage = DemoWalkClient::kFilesPage;

// The confirmation box's "确定" sits in its bottom right corner.
QPoint BoxConfirm(const QImage &box)
{
    return QPoint(box.width() - 46, box.height() - 28);
}
} // namespace

class TestShareWalk : public DemoWalkTest
{
    Q_OBJECT

    WId m_dialog = 0;
    // The demo account's shares before the walk made its own.
    QStringList m_earlierShares;

    // The share the walk made as the service lists it; empty when there is none.
    QJsonObject NewShare()
    {
        for (const QJsonObject &share : m_service.Shares()) {
            if (!m_earlierShares.contains(share.value(QStringLiteral("share_code")).toString()))
                return share;
        }
        return QJsonObject();
    }

    QString NewShareCode() { return NewShare().value(QStringLiteral("receive_code")).toString(); }

private slots:
    void shareAFolderFromItsContextMenu()
    {
        QVERIFY(m_main != 0);
        for (const QJsonObject &share : m_service.Shares())
            m_earlierShares.append(share.value(QStringLiteral("share_code")).toString());
        // The account's first share: the notice and the agreement must come.
        QVERIFY(!m_service.ShareAgreementAccepted());
        const QString folderId = m_service.Find(QStringLiteral("0"), kFolder).id;
        QVERIFY(!folderId.isEmpty());
        const int index = DemoWalkClient::IndexOf(m_client.Listed(QStringLiteral("0")), folderId);
        QVERIFY(index >= 0);
        const QPoint row = DemoWalkClient::Row(index);
        QVERIFY(Click(m_main, row));
        const int windows = VisibleWindows(m_client.ProcessId());
        QVERIFY(RightClick(m_main, row));
        // The menu is a window of its own: wait for it before choosing.
        QTRY_VERIFY_WITH_TIMEOUT(VisibleWindows(m_client.ProcessId()) > windows, kWalkWaitMs);
        QVERIFY(Click(m_main, row + kShareEntry));

        const WId notice = WaitForWindow(QStringLiteral("^分享提示$"), kWalkWaitMs);
        QVERIFY2(notice != 0, "no notice before the first share");
        QVERIFY(Click(notice, kNoticeNext));
        const WId agreement = WaitForWindow(QStringLiteral("^Vyn用户分享服务协议$"), kWalkWaitMs);
        QVERIFY2(agreement != 0, "no agreement after the notice");
        QVERIFY(Click(agreement, kAgree));
        QTRY_VERIFY_WITH_TIMEOUT(m_service.ShareAgreementAccepted(), kWalkWaitMs);

        const WId box = WaitForWindow(QStringLiteral("^信息提示$"), kWalkWaitMs);
        QVERIFY2(box != 0, "no question before the share");
        QVERIFY(Click(box, BoxConfirm(Grab(box))));
        m_dialog = WaitForWindow(QStringLiteral("^分享文件$"), kWalkWaitMs);
        QVERIFY2(m_dialog != 0, "no share dialog");
        // The service made the share before the dialog showed, with a system code.
        const QJsonObject share = NewShare();
        QVERIFY2(!share.isEmpty(), "the service holds no new share");
        QCOMPARE(share.value(QStringLiteral("share_title")).toString(), kFolder);
        QCOMPARE(share.value(QStringLiteral("receive_code")).toString().size(), 4);
        QCOMPARE(m_service.Shares().size(), m_earlierShares.size() + 1);
    }

    void setACustomCodeInTheShareDialog()
    {
        QVERIFY(m_dialog != 0);
        const QImage before = Settled(m_dialog).copy(kCodeRow);
        QVERIFY(Click(m_dialog, kChangeCode));
        const WId editor = WaitForWindow(QStringLiteral("^变更访问码$"), kWalkWaitMs);
        QVERIFY2(editor != 0, "no code editor");
        QVERIFY(Click(editor, kNewCodeField));
        QVERIFY(Type(kCustomCode));
        QVERIFY(Save(editor, m_pictures, QStringLiteral("share_walk_code_editor.png")));
        QVERIFY(Key(QStringLiteral("Return")));
        QTRY_COMPARE_WITH_TIMEOUT(NewShareCode(), kCustomCode, kWalkWaitMs);
        // The dialog shows the custom code beside the system one once it applied it.
        QTRY_VERIFY_WITH_TIMEOUT(Grab(m_dialog).copy(kCodeRow) != before, kWalkWaitMs);
        QVERIFY(Save(m_dialog, m_pictures, QStringLiteral("share_walk_dialog.png")));

        QVERIFY(Click(m_dialog, kDialogClose));
        QTRY_VERIFY_WITH_TIMEOUT(!Shows(QStringLiteral("^分享文件$")), kWalkWaitMs);
        // Closing keeps what was applied.
        QCOMPARE(NewShareCode(), kCustomCode);
    }

    void findTheShareUnderMyShares()
    {
        const QString filled = QStringLiteral("fill data : 111_Vyn 0");
        const int before = m_client.Logged(filled);
        QVERIFY(Click(m_main, kSharesEntry));
        QTRY_VERIFY_WITH_TIMEOUT(m_client.Logged(filled) > before, kWalkWaitMs);
        QVERIFY(Save(m_main, m_pictures, QStringLiteral("share_walk_my_shares.png"), kSharesPage));

        // The page lists the share: its link, copied from the page, carries the custom code.
        const QJsonObject share = NewShare();
        const QString link
            = QStringLiteral("%1?password=%2#\n%3")
                  .arg(share.value(QStringLiteral("share_url")).toString(), kCustomCode, kFolder);
        QApplication::clipboard()->clear();
        QVERIFY(Click(m_main, kFirstShare));
        QVERIFY(Click(m_main, kCopyLink));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text().endsWith(link), kWalkWaitMs);
        QVERIFY(Save(
            m_main, m_pictures, QStringLiteral("share_walk_my_shares_copied.png"), kSharesPage));
    }
};

VYN_TEST_MAIN(TestShareWalk)
#include "tst_sharewalk.moc"
