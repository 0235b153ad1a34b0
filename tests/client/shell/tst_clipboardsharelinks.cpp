// The clipboard's share links without a main window: a transfer page whose
// received-shares tab records what it is asked, the clipboard looked at once
// per return to the program, and what a look does with its text.
#include "client/core/DataCenter.h"
#include "client/shell/ClipboardShareLinks.h"
#include "client/transferui/TransferHostedPage.h"
#include "client/transferui/TransferUI.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/support/DialogTest.h"
#include "testing/support/LogCapture.h"
#include "testing/support/TestMain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

namespace {
// Drives ClipboardShareLinks by hand, with a TransferUI whose receive page is replaced by a
// recorder. Each test builds a Window, puts text on the system clipboard, then either feeds
// application states to OnApplicationActive or calls HandleClipboard directly, and compares the
// calls the page recorded. The clipboard and DataCenter's logout state outlive a Window, so each
// test sets its own text and cleanup() resets the logout state.
const QString kSecret = QStringLiteral("correct horse battery staple");
const QString kLink = QStringLiteral("https://share.vyn.example/s/abc");

// The received-shares tab: records what the clipboard check asks of it.
class RecordingPage : public QWidget, public TransferHostedPage
{
    Q_OBJECT
public:
    QStringList calls;
    QString reply;

    void UpdateView() override {}
    void UpdateLayout() override {}
    void Refresh() override {}
    void SelectAll() override {}
    void DeleteSelected() override {}
    void OpenSelected() override {}
    bool IsShareLink(QString text) override
    {
        calls.append(QStringLiteral("IsShareLink"));
        return text.startsWith(QStringLiteral("https://share.vyn.example/"));
    }
    QString OpenShareLink(QString text, bool report) override
    {
        // The bool is formatted as a number, so a false report gives the 0 in
        // "OpenShareLink(<link>,0)". The chained arg() would also fill a %1 or %2 inside the text,
        // so links used here must hold neither.
        calls.append(QStringLiteral("OpenShareLink(%1,%2)").arg(text).arg(report));
        return reply;
    }
};

struct Window
{
    Window()
        : transfers(new TransferUI(&widget))
        , receive(new RecordingPage)
        , clipboard(&widget, [this] { return transfers; })
    {
        transfers->SetReceiveUI(receive);
        widget.show();
    }

    // Must stay ahead of the other members: they are built in declaration order, and both
    // transfers and clipboard take its address. It is also destroyed after clipboard.
    QWidget widget;
    TransferUI *transfers;
    RecordingPage *receive;
    ClipboardShareLinks clipboard;
};
} // namespace

class TestClipboardShareLinks : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row too, so the signed-out row cannot affect a later one.
    void cleanup() { DataCenter::GetInstance()->SetLogoutInfo(false, QString()); }

    void oncePerReturn()
    {
        Window window;
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Copied in the foreground: not looked at.
        window.clipboard.OnApplicationActive(Qt::ApplicationActive);
        clipboard->setText(kLink);
        window.clipboard.OnApplicationActive(Qt::ApplicationActive);
        QVERIFY(window.receive->calls.isEmpty());
        // Copied in the background: looked at once on the way back.
        window.clipboard.OnApplicationActive(Qt::ApplicationInactive);
        // Two inactive states in a row still count as one absence: a single look is expected on
        // the return.
        window.clipboard.OnApplicationActive(Qt::ApplicationHidden);
        // Same text as the foreground copy, which must not keep this one from being looked at.
        clipboard->setText(kLink);
        window.clipboard.OnApplicationActive(Qt::ApplicationActive);
        QCOMPARE(window.receive->calls,
                 QStringList({"IsShareLink", QStringLiteral("OpenShareLink(%1,0)").arg(kLink)}));
        // Back and forth without a new copy: nothing more.
        window.clipboard.OnApplicationActive(Qt::ApplicationInactive);
        window.clipboard.OnApplicationActive(Qt::ApplicationActive);
        QCOMPARE(window.receive->calls.size(), 2);
    }

    void check_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("calls");
        // Text of the expected message box; empty when none may be waited for.
        QTest::addColumn<QString>("box");
        QTest::newRow("a password is no link")
            << kSecret << false << QString() << QStringList{"IsShareLink"} << QString();
        QTest::newRow("a link opened quietly")
            << kLink << false << QString()
            << QStringList{"IsShareLink", QStringLiteral("OpenShareLink(%1,0)").arg(kLink)}
            << QString();
        QTest::newRow("a link with a message")
            << kLink << false << QStringLiteral("该分享已取消")
            << QStringList{"IsShareLink", QStringLiteral("OpenShareLink(%1,0)").arg(kLink)}
            << QStringLiteral("该分享已取消");
        QTest::newRow("signed out: not looked at")
            << kLink << true << QString() << QStringList{} << QString();
    }

    void check()
    {
        QFETCH(QString, text);
        QFETCH(bool, signedOut);
        QFETCH(QString, reply);
        QFETCH(QStringList, calls);
        QFETCH(QString, box);
        Window window;
        window.receive->reply = reply;
        DataCenter::GetInstance()->SetLogoutInfo(signedOut, QString());
        QGuiApplication::clipboard()->setText(text);
        QString shown;
        if (!box.isEmpty()) {
            // Registered before HandleClipboard, because a modal box holds up its caller until
            // accept() closes it.
            DialogTest::WhenModal<MyMessageBox>([&](MyMessageBox *opened) {
                shown = opened->findChild<QLabel *>(QStringLiteral("textLabel"))->text();
                opened->accept();
            });
        }
        LogCapture log;
        // Called directly, so the row does not depend on any change of application state.
        window.clipboard.HandleClipboard();
        QCOMPARE(window.receive->calls, calls);
        QCOMPARE(shown, box);
        // The clipboard may hold a password: its text never reaches the log.
        QVERIFY(log.Matching(text).isEmpty());
        // Signed in, the look itself is logged exactly once, even for a text that is no link,
        // which shows that the check above did not pass on an empty log.
        if (!signedOut)
            QCOMPARE(log.Matching(QStringLiteral("clipboard text is")).size(), 1);
    }
};

VYN_TEST_MAIN(TestClipboardShareLinks)
#include "tst_clipboardsharelinks.moc"
