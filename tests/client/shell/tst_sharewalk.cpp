// A newcomer shares a folder on a real display: the demo service as
// ./scripts/run-demo starts it, Vyn signed in through its login window, the
// folder "文档" shared from its context menu through the first-share notice,
// the agreement and the confirmation, a custom access code set in the share
// dialog's code editor, then the share found under the navigator's shares
// entry and its link copied from there. Last, another account's share opened
// from the 接收 page and saved into the drive. Each step is read back from the
// service; the pictures of the dialogs and the pages go to the gallery's folder.
#include "DemoWalkTest.h"
#include "testing/support/TestMain.h"
#include "testing/support/X11Desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonObject>

#include <algorithm>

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

// The demo share of the account demo-captcha, its access code and its folder.
const QString kOtherShare = QStringLiteral("dm2shr8k4p7");
const QString kOtherShareLink = QStringLiteral("http://www.vyn.example/s/") + kOtherShare;
const QString kOtherShareCode = QStringLiteral("v6n3");
const QString kOtherFolder = QStringLiteral("旅行攻略");
// The access-code dialog's field; the share list's first tick box and its
// colour when ticked.
const QPoint kCodeField(115, 113);
const QRect kFirstShareTick(16, 176, 14, 14);
const QColor kTick(0x27, 0x77, 0xF8);
// The received list's rows' text colour.
const QColor kRowText(0x55, 0x55, 0x55);

// The 接收 page sits right of the navigator below its tabs; its link box and
// its 接收 button keep to the window's right edge.
constexpr int kReceiveBarY = 143;
QPoint ReceiveButton(int windowWidth)
{
    return QPoint(windowWidth - 40, kReceiveBarY);
}

QPoint LinkBox(int windowWidth)
{
    return QPoint(windowWidth - 100, kReceiveBarY);
}

// A received row's name cell, right of its icon, and its folder cell at the right end.
QRect Name(int row)
{
    return QRect(305, DemoWalkClient::kRowTop - 10 + row * DemoWalkClient::kRowHeight, 150, 20);
}

QRect Position(int windowWidth, int row)
{
    return QRect(windowWidth - 195,
                 DemoWalkClient::kRowTop - 10 + row * DemoWalkClient::kRowHeight,
                 176,
                 20);
}

// The share list's "转存", left of "刷新" at its top right.
QPoint SaveButton(int dialogWidth)
{
    return QPoint(dialogWidth - 105, 62);
}

// The folder picker's "确定" right of its path bar.
QPoint PickerConfirm(int pickerWidth)
{
    return QPoint(pickerWidth - 34, 85);
}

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

    // The drive's top folder holds the shared folder with the same files, byte for byte.
    void SavedAsShared()
    {
        QList<DemoService::Entry> top;
        QVERIFY(m_service.SharedEntries(kOtherShare, kOtherShareCode, QStringLiteral("0"), &top));
        QCOMPARE(top.size(), 1);
        QList<DemoService::Entry> shared;
        QVERIFY(m_service.SharedEntries(kOtherShare, kOtherShareCode, top.first().id, &shared));
        const DemoService::Entry saved = m_service.Find(QStringLiteral("0"), kOtherFolder);
        QVERIFY(saved.folder);
        QVERIFY(saved.id != top.first().id);
        QList<DemoService::Entry> copied;
        QVERIFY(m_service.Entries(saved.id, &copied));
        QCOMPARE(copied.size(), shared.size());
        QVERIFY(!shared.isEmpty());
        for (const DemoService::Entry &file : qAsConst(shared)) {
            const auto same = [&](const DemoService::Entry &copy) {
                return copy.name == file.name && copy.size == file.size && copy.size > 0
                       && copy.sha1 == file.sha1 && !copy.sha1.isEmpty();
            };
            QVERIFY2(std::any_of(copied.cbegin(), copied.cend(), same), qPrintable(file.name));
        }
    }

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

    // The demo share of another account, opened from its link on the 接收
    // page, asks for its access code; "转存" saves its folder into the top
    // folder the picker opens at. The received list then shows the new record
    // first, in a row that showed an older record saved into "收到的资料".
    void receiveAnotherAccountsShare()
    {
        const QString received = QStringLiteral("fill data : 666_Vyn 0");
        const int before = m_client.Logged(received);
        QVERIFY(Key(QStringLiteral("ctrl+j")));
        QTRY_VERIFY_WITH_TIMEOUT(m_client.Logged(received) > before, kWalkWaitMs);
        const int width = Grab(m_main).width();
        QVERIFY(HasColour(Settled(m_main, kSharesPage), Position(width, 0), kRowText, 60));

        QVERIFY(Click(m_main, LinkBox(width)));
        QVERIFY(Type(kOtherShareLink));
        QVERIFY(Click(m_main, ReceiveButton(width)));
        const WId code = WaitForWindow(QStringLiteral("^访问码$"), kWalkWaitMs);
        QVERIFY2(code != 0, "no question for the access code");
        QVERIFY(Click(code, kCodeField));
        QVERIFY(Type(kOtherShareCode));
        QVERIFY(Save(code, m_pictures, QStringLiteral("share_walk_access_code.png")));
        QVERIFY(Key(QStringLiteral("Return")));

        const WId share = WaitForWindow(QStringLiteral("^分享列表$"), kWalkWaitMs);
        QVERIFY2(share != 0, "no list of the share");
        // The list ticks the share's items once they came in.
        QTRY_VERIFY_WITH_TIMEOUT(HasColour(Grab(share), kFirstShareTick, kTick, 20), kWalkWaitMs);
        QVERIFY(Save(share, m_pictures, QStringLiteral("share_walk_received_share.png")));
        QVERIFY(Click(share, SaveButton(Grab(share).width())));
        const WId picker = WaitForWindow(QStringLiteral("^Vyn文件$"), kWalkWaitMs);
        QVERIFY2(picker != 0, "no folder picker");
        QVERIFY(Save(picker, m_pictures, QStringLiteral("share_walk_receive_picker.png")));
        const int shown = m_client.Logged(received);
        QVERIFY(Click(picker, PickerConfirm(Grab(picker).width())));
        QTRY_VERIFY_WITH_TIMEOUT(!m_service.Find(QStringLiteral("0"), kOtherFolder).id.isEmpty(),
                                 kWalkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_client.Logged(received) > shown, kWalkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!Shows(QStringLiteral("^分享列表$")), kWalkWaitMs);
        SavedAsShared();
        if (QTest::currentTestFailed())
            return;

        const QImage list = Settled(m_main, kSharesPage);
        QVERIFY(list.save(m_pictures + QStringLiteral("/share_walk_received.png")));
        QVERIFY2(HasColour(list, Name(0), kRowText, 60), "the new record's row shows no name");
        // Saved into the top folder, which has no name to show.
        QVERIFY2(!HasColour(list, Position(width, 0), kRowText, 60),
                 "the new record's row names a folder");
        QVERIFY2(HasColour(list, Position(width, 1), kRowText, 60),
                 "the older record's row lost its folder");
    }
};

VYN_TEST_MAIN(TestShareWalk)
#include "tst_sharewalk.moc"
