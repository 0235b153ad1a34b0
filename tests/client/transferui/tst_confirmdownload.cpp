/*
 * Drives ConfirmDownloadDialog through its real child widgets and checks when a download may
 * start. The tests name folders by kind, which Folder turns into paths inside a temporary
 * directory, and reach the controls through Form. Most of the tests compare the state of the
 * download button and the error label, while others look at the getters, the keyboard and the
 * folder picker. The picker is replaced through a static hook, so cleanup has to reset it after
 * each test.
 */
#include "client/transferui/ConfirmDownloadDialog.h"
#include "testing/support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
// Finds the dialog's controls by object name. The pointers belong to the dialog, so a Form must
// not outlive it, and a renamed control gives a null pointer that the tests would dereference.
struct Form
{
    explicit Form(ConfirmDownloadDialog *dialog)
        : name(dialog->findChild<QLineEdit *>(QStringLiteral("editName")))
        , path(dialog->findChild<QLineEdit *>(QStringLiteral("editPath")))
        , download(dialog->findChild<QPushButton *>(QStringLiteral("btnDownload")))
        , select(dialog->findChild<QPushButton *>(QStringLiteral("btnSelectPath")))
        , error(dialog->findChild<QLabel *>(QStringLiteral("lblErr")))
    {}

    QLineEdit *name;
    QLineEdit *path;
    QPushButton *download;
    QPushButton *select;
    QLabel *error;
};
} // namespace

class TestConfirmDownload : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set in initTestCase and needed by Folder for the "through file" kind.
    QString m_plainFile;

    // "writable", "missing" or "through file" as a folder of this run.
    QString Folder(const QString &kind) const
    {
        if (kind == QLatin1String("writable"))
            return m_dir.path();
        // Two levels that are never created, so the parent is missing too.
        if (kind == QLatin1String("missing"))
            return m_dir.filePath(QStringLiteral("missing/deeper"));
        // Any other kind ends up here, a misspelt one included. Nothing can exist below a regular
        // file, whatever rights the account running the tests has.
        return m_plainFile + QStringLiteral("/sub");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_plainFile = m_dir.filePath(QStringLiteral("plain.txt"));
        // Opening for writing creates the file, and it closes again when this function ends. It
        // stays empty, as only its being a plain file matters.
        QFile file(m_plainFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // The hook is static and outlives the dialog. The lambda set in picker() captures that test's
    // locals by reference, so it must not stay in place once the test has returned.
    void cleanup() { ConfirmDownloadDialog::SetFolderPickerForTest({}); }

    void checks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("refused");
        QTest::newRow("one item, writable folder")
            << "a.txt" << true << "writable" << true << false;
        // A blank name disables the button without showing the folder error, so "enabled" and
        // "refused" are separate columns.
        QTest::newRow("blank name") << "   " << true << "writable" << false << false;
        QTest::newRow("missing folder") << "a.txt" << true << "missing" << false << true;
        QTest::newRow("path through a plain file")
            << "a.txt" << true << "through file" << false << true;
        // With several items the name box holds a summary of them and can't be edited.
        QTest::newRow("several items") << "a.txt等3个任务" << false << "writable" << true << false;
    }

    void checks()
    {
        QFETCH(QString, name);
        QFETCH(bool, editable);
        QFETCH(QString, folder);
        QFETCH(bool, enabled);
        QFETCH(bool, refused);
        ConfirmDownloadDialog dialog(nullptr, name, Folder(folder), editable);
        const Form form(&dialog);
        QCOMPARE(form.name->text(), name);
        QCOMPARE(form.name->isEnabled(), editable);
        QVERIFY(!form.path->isEnabled());
        QCOMPARE(form.download->isEnabled(), enabled);
        // The dialog is never shown here, so isVisible() would be false for every child.
        // isHidden() tells whether the label itself was hidden.
        QCOMPARE(!form.error->isHidden(), refused);
        // The text is the same in every row, even while the label is hidden; only its visibility
        // changes.
        QCOMPARE(form.error->text(), QStringLiteral("无权限保存"));
    }

    void editsRecheck()
    {
        ConfirmDownloadDialog dialog(nullptr, QStringLiteral("a.txt"), Folder("writable"), true);
        const Form form(&dialog);
        // The path box is disabled for the user, but setText still changes it and emits
        // textChanged, which lets the test follow the recheck in both directions.
        form.path->setText(Folder("missing"));
        QVERIFY(!form.error->isHidden());
        QVERIFY(!form.download->isEnabled());
        form.path->setText(Folder("writable"));
        QVERIFY(form.error->isHidden());
        QVERIFY(form.download->isEnabled());
        // The folder is writable again at this point, so the blank name alone has to disable the
        // button.
        form.name->setText(QStringLiteral(" \t"));
        QVERIFY(!form.download->isEnabled());
    }

    // These folders are literal paths that don't go through Folder(), and the expected results
    // don't depend on whether they exist.
    void getters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("downloadPath");
        QTest::newRow("slash added") << "a.txt" << true << "/srv/down"
                                     << "a.txt"
                                     << "/srv/down/";
        QTest::newRow("slash kept") << "a.txt" << true << "/srv/down/"
                                    << "a.txt"
                                    << "/srv/down/";
        QTest::newRow("name trimmed") << "  a b.txt \t" << true << "/srv/"
                                      << "a b.txt"
                                      << "/srv/";
        // A name that can't be edited comes back empty, so the summary text never passes for a
        // file name.
        QTest::newRow("several items keep their names") << "a.txt等3个任务" << false << "/srv/"
                                                        << ""
                                                        << "/srv/";
    }

    void getters()
    {
        QFETCH(QString, name);
        QFETCH(bool, editable);
        QFETCH(QString, folder);
        QFETCH(QString, fileName);
        QFETCH(QString, downloadPath);
        ConfirmDownloadDialog dialog(nullptr, name, folder, editable);
        QCOMPARE(dialog.GetFileName(), fileName);
        QCOMPARE(dialog.GetDownloadPath(), downloadPath);
    }

    void returnPassesTheChecks_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Return, writable") << int(Qt::Key_Return) << "a.txt"
                                          << "writable" << true;
        QTest::newRow("Enter, writable") << int(Qt::Key_Enter) << "a.txt"
                                         << "writable" << true;
        // Each refused row breaks one condition only: the folder here and in the next row, the
        // name in the last.
        QTest::newRow("Return, unwritable folder") << int(Qt::Key_Return) << "a.txt"
                                                   << "through file" << false;
        QTest::newRow("Enter, missing folder") << int(Qt::Key_Enter) << "a.txt"
                                               << "missing" << false;
        QTest::newRow("Return, blank name") << int(Qt::Key_Return) << " "
                                            << "writable" << false;
    }

    void returnPassesTheChecks()
    {
        QFETCH(int, key);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(bool, accepted);
        ConfirmDownloadDialog dialog(nullptr, name, Folder(folder), true);
        // A spy counts only what is emitted after it is made, so it has to exist before the key is
        // pressed.
        QSignalSpy finished(&dialog, &QDialog::finished);
        // open() returns at once, unlike exec(), so the test can go on to send the key.
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Typed into the name box, as a user finishing the name would.
        QTest::keyClick(Form(&dialog).name, Qt::Key(key));
        if (accepted) {
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        } else {
            // A refused key must neither finish the dialog nor close it in some other way.
            QVERIFY(finished.isEmpty());
            QVERIFY(dialog.isVisible());
        }
    }

    void downloadButtonAccepts()
    {
        ConfirmDownloadDialog dialog(nullptr, QStringLiteral("a.txt"), Folder("writable"), true);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        QTest::mouseClick(Form(&dialog).download, Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void picker_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("changes");
        // The "picked" column holds kinds, not paths; the fake picker translates them when it is
        // called.
        QTest::newRow("another folder") << "missing" << QStringList{"writable"} << "writable" << 1;
        // Picking the folder already shown must count no change, as QLineEdit emits textChanged
        // only when the text differs.
        QTest::newRow("the same folder again")
            << "writable" << QStringList{"writable"} << "writable" << 0;
        // An empty list stands for a cancelled picker and leaves the old path in place.
        QTest::newRow("cancelled") << "missing" << QStringList{} << "missing" << 0;
    }

    void picker()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, picked);
        QFETCH(QString, shown);
        QFETCH(int, changes);
        QStringList asked;
        // Set before the click and answering at once, so no real folder window opens. It notes the
        // title and the start folder it was given.
        ConfirmDownloadDialog::SetFolderPickerForTest([&](QWidget *, QString title, QString from) {
            asked << title << from;
            QStringList folders;
            for (const QString &kind : picked)
                folders.append(Folder(kind));
            return folders;
        });
        ConfirmDownloadDialog dialog(nullptr, QStringLiteral("a.txt"), Folder(start), true);
        const Form form(&dialog);
        // Made after the dialog has filled in its path, so only a change caused by the picker is
        // counted.
        QSignalSpy edits(form.path, &QLineEdit::textChanged);
        QTest::mouseClick(form.select, Qt::LeftButton);
        // Two entries also prove a single call, since a second call would leave four.
        QCOMPARE(asked, (QStringList{QStringLiteral("选择下载路径"), Folder(start)}));
        QCOMPARE(form.path->text(), Folder(shown));
        QCOMPARE(edits.size(), changes);
        // The checks must fit the path shown at the end: after a cancel from "missing" the button
        // stays disabled and the error stays visible.
        const bool writable = shown == QLatin1String("writable");
        QCOMPARE(form.download->isEnabled(), writable);
        QCOMPARE(form.error->isHidden(), writable);
    }
};

VYN_TEST_MAIN(TestConfirmDownload)
#include "tst_confirmdownload.moc"
