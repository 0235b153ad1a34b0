// The settings window offscreen: typed limits stored on closing, check boxes
// at once, the upload-filter editor and its restore, the shortcut table, the
// block-file cleaner, the shutdown watch, the kept upgrade dialog and the
// navigator's mark once a dialog entry closes.
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferFileInfo.h"
#include "client/shell/AboutDlg.h"
#include "client/shell/EditUploadFilterDlg.h"
#include "client/shell/HarshIntValidator.h"
#include "client/shell/SettingDialog.h"
#include "client/shell/ShutdownManager.h"
#include "client/shell/UpgradeDlg.h"
#include "client/widgets/NaviatorItem.h"
#include "client/widgets/NavigatorWidget.h"
#include "client/widgets/ShortcutManager.h"
#include "client/widgets/WidgetSetup.h"
#include "common/widgets/AppFont.h"
#include "common/widgets/MyMessageBox.h"
#include "resources/VynResources.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/StoreFixture.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>

using namespace DialogTest;

namespace {
// No stored task has a block with this GUID, so the cleaner is free to delete files named after
// it.
const QString kGuid = QStringLiteral("{0123abcd-4567-89ef-0123-456789abcdef}");
// PutBusyDownload records a block under this GUID, which is what makes a file of that name count
// as in use.
const QString kBusyGuid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

// Missing parent folders are created first, so a path such as "x.tmp/name" works in an empty
// download folder. The default of 10 bytes a file is what the sums of 30 and 10 in
// theCleanerKeepsWhatIsInUse rest on. A failed QVERIFY here records the failure but returns from
// this helper alone, not from the calling test.
void Write(const QString &path, int size = 10)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

// Puts a download with one pending element and one block into the real transfer store. The store
// outlives the test, so the caller has to remove the task "busy" again.
void PutBusyDownload()
{
    DataCenter *center = DataCenter::GetInstance();
    TransferFileInfo task = StoreFixture::Task(QStringLiteral("busy"), 0);
    const TransferElementInfo element = StoreFixture::Element(QStringLiteral("pickbusy"), 0);
    // The element has to be in the pending list before SaveTaskInfo, since the task is passed to
    // the store as it stands at that call.
    task.pending.append(element);
    QVERIFY(center->SaveTaskInfo(false, task.taskid, task));
    center->ResetElementBlocks(
        false,
        task.taskid,
        element,
        {StoreFixture::Block(kBusyGuid, task.taskid, QStringLiteral("pickbusy"), 0, 0)});
}
} // namespace

// The windows here work on process-wide singletons for the settings, the transfer data, the
// shortcuts and the shutdown watch. A test therefore puts the stored values in place first, then
// opens a window, acts on its children and reads the singletons back. Children are found by object
// name, so renaming one in the window breaks the tests that look for it.
class TestSettingDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // The download path setting points here for the whole run. The folder's content is thrown away
    // before each test, while its path stays the same.
    QTemporaryDir m_downloads;

    // Each call builds a new window, so values a test wants to see in it are stored before the
    // call. It is shown at once because isVisible() on a child is false as long as its window is
    // hidden. The caller owns it, and it goes at the end of the test.
    std::unique_ptr<SettingDialog> Window()
    {
        auto window = std::make_unique<SettingDialog>(nullptr);
        window->show();
        return window;
    }

private slots:
    // A failed check here makes Qt Test skip all the test functions, so none of them runs without
    // the transfer data, the download folder or the fake service.
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        InitVynResources();
        DataCenter::GetInstance()->InitPixmaps();
        InstallWidgetHooks();
        ShortcutManager::GetInstance()->Init(nullptr);
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0.10.2"));
        DataCenter *center = DataCenter::GetInstance();
        QCOMPARE(center->InitTransferData(), 0);
        QVERIFY(center->LoadTransfer(false));
        QVERIFY(m_downloads.isValid());
        SettingManager::GetInstance()->SetDownloadPath(m_downloads.path());
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
    }

    // Runs before each data row as well as each plain test. It undoes what an earlier one left in
    // the singletons, even if that one stopped halfway. The upload filter and the confirm and
    // notify switches are not reset here, so tests that depend on them set them themselves.
    void init()
    {
        SettingManager *settings = SettingManager::GetInstance();
        settings->SetDownloadTasks(5);
        settings->SetUploadTasks(5);
        settings->SetDownloadSpeed(0);
        settings->SetAutoShutdown(false);
        // A test that failed between switching automatic shutdown on and off would otherwise leave
        // the watch running for the next one.
        ShutdownManager::GetInstance()->StopWatch();
        // removeRecursively() deletes the folder itself too, so it has to be made again for the
        // download path setting to stay usable.
        QDir(m_downloads.path()).removeRecursively();
        QDir().mkpath(m_downloads.path());
    }

    // Each key is judged against the text it would produce. For 30000 the first four keys give
    // 3000, and the fifth would give 30000, above 25600, so it is dropped. For 25601 the last key
    // is dropped in the same way and 2560 stays.
    void speedLimitWhileTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("above the top is refused") << "30000"
                                                  << "3000";
        QTest::newRow("the top itself") << "25600"
                                        << "25600";
        QTest::newRow("one above the top") << "25601"
                                           << "2560";
        QTest::newRow("zero is refused") << "0"
                                         << "";
        QTest::newRow("letters are refused") << "12ab"
                                             << "12";
    }

    // Types key by key, because a validator turns away single edits, while text put in with
    // setText() would stay even if invalid.
    void speedLimitWhileTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto window = Window();
        // The field for the limit is visible only while this box is checked.
        Child<QCheckBox>(window.get(), "checkLimitSpeed")->setChecked(true);
        auto *edit = Child<QLineEdit>(window.get(), "editMaxSpeed");
        QVERIFY(edit->isVisible());
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
    }

    // The setting is in units 1024 times smaller than the field's. 1536 / 1024 gives 1 in whole
    // numbers, and closing writes 1 * 1024 = 1024, so the remainder is lost even without an edit.
    // Typing 300 stores 307200. A stored 0 means no limit, and both an unchecked box and an empty
    // field lead to it. An empty "typed" leaves the field untouched.
    void speedLimitStoredOnClosing_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("check");
        QTest::addColumn<qint64>("saved");
        QTest::newRow("1536 shows 1, stored back as 1024") << qint64(1536) << true << "1"
                                                           << "" << true << qint64(1024);
        QTest::newRow("no limit") << qint64(0) << false << ""
                                  << "" << false << qint64(0);
        QTest::newRow("limit switched off") << qint64(4096) << true << "4"
                                            << "" << false << qint64(0);
        QTest::newRow("typed 300") << qint64(0) << false << ""
                                   << "300" << true << qint64(300 * 1024);
        QTest::newRow("left empty") << qint64(0) << false << ""
                                    << "" << true << qint64(0);
    }

    void speedLimitStoredOnClosing()
    {
        QFETCH(qint64, stored);
        QFETCH(bool, checked);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(bool, check);
        QFETCH(qint64, saved);
        SettingManager *settings = SettingManager::GetInstance();
        settings->SetDownloadSpeed(stored);
        auto window = Window();
        auto *box = Child<QCheckBox>(window.get(), "checkLimitSpeed");
        auto *edit = Child<QLineEdit>(window.get(), "editMaxSpeed");
        QCOMPARE(box->isChecked(), checked);
        QCOMPARE(edit->isVisible(), checked);
        // With the box unchecked the field is hidden, and its text is not part of what this test
        // promises.
        if (checked)
            QCOMPARE(edit->text(), shown);
        // The box comes before the typing: in the row "typed 300" the window opens without a
        // limit, and the field appears only through this change.
        box->setChecked(check);
        if (!typed.isEmpty()) {
            edit->clear();
            QTest::keyClicks(edit, typed);
        }
        // Nothing is stored before the window closes.
        QCOMPARE(settings->GetDownloadSpeed(), stored);
        // Closing is the step that stores the limit, so the two comparisons around it must stay on
        // their sides of this call.
        window->close();
        QCOMPARE(settings->GetDownloadSpeed(), saved);
    }

    // The field takes one digit, at most 5. For "12" the second key is refused and 1 is stored.
    // For "6" the only key is refused, the field stays empty, and the empty field stores 5.
    void taskCounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("saved");
        QTest::newRow("three") << "3" << 3;
        QTest::newRow("empty stores five") << "" << 5;
        QTest::newRow("six refused while typing") << "6" << 5;
        QTest::newRow("one digit only") << "12" << 1;
    }

    void taskCounts()
    {
        QFETCH(QString, typed);
        QFETCH(int, saved);
        SettingManager *settings = SettingManager::GetInstance();
        // Starts from 2 rather than the 5 set in init(), so that a stored 5 can be told from a
        // value that was never written.
        settings->SetDownloadTasks(2);
        auto window = Window();
        auto *edit = Child<QLineEdit>(window.get(), "editDownNum");
        QCOMPARE(edit->text(), QStringLiteral("2"));
        edit->clear();
        QTest::keyClicks(edit, typed);
        // Typing alone must not reach the store; the number is written when the window closes.
        QCOMPARE(settings->GetDownloadTasks(), 2);
        window->close();
        QCOMPARE(settings->GetDownloadTasks(), saved);
    }

    // No window is closed here: unlike the number fields, the boxes write their setting from the
    // change itself.
    void checkBoxesStoreAtOnce()
    {
        SettingManager *settings = SettingManager::GetInstance();
        // setChecked() signals only a real change, so the box has to start unchecked for the next
        // step to store anything.
        settings->SetConfirmBeforeDownload(false);
        auto window = Window();
        Child<QCheckBox>(window.get(), "checkConfirmBeforeDownload")->setChecked(true);
        QVERIFY(settings->GetConfirmBeforeDownload());
        // Goes off and then on again, so both directions are seen whatever value the setting had
        // before.
        Child<QCheckBox>(window.get(), "checkdownnotify")->setChecked(false);
        QVERIFY(!settings->GetNotifyDownload());
        Child<QCheckBox>(window.get(), "checkdownnotify")->setChecked(true);
        QVERIFY(settings->GetNotifyDownload());
    }

    void autoShutdownStartsTheWatchAndRefreshes()
    {
        auto window = Window();
        auto *edit = Child<QLineEdit>(window.get(), "editUpNum");
        // This 2 is never stored, since the window does not close. The store still holds the 5
        // from init(), which is how a refresh shows itself below.
        edit->setText(QStringLiteral("2"));
        Child<QCheckBox>(window.get(), "checkAutoShutdown")->setChecked(true);
        QVERIFY(SettingManager::GetInstance()->GetAutoShutdown());
        QVERIFY(ShutdownManager::GetInstance()->IsWatching());
        // The store's change refreshes the window: the typed count is put back.
        QCOMPARE(edit->text(), QStringLiteral("5"));
        Child<QCheckBox>(window.get(), "checkAutoShutdown")->setChecked(false);
        QVERIFY(!ShutdownManager::GetInstance()->IsWatching());
    }

    // Empty lines are dropped before the lines are trimmed. In " a.txt \n\nb" the middle line is
    // empty and goes, while in "a\n   \nb" it still holds blanks at that point, survives, and is
    // then trimmed to an empty entry. Emptied text gives an empty list, not a list with one empty
    // entry.
    void filterEditor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("trimmed, empty lines dropped")
            << " a.txt \n\nb" << QStringList{"a.txt", "b"};
        QTest::newRow("a line of blanks stays empty") << "a\n   \nb" << QStringList{"a", "", "b"};
        QTest::newRow("emptied") << "" << QStringList();
    }

    void filterEditor()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, list);
        SettingManager::GetInstance()->SetUploadFilter({QStringLiteral(".DS_Store"),
                                                        QStringLiteral("Thumbs.db"),
                                                        QStringLiteral("Desktop.ini")});
        auto window = Window();
        // The handler has to be in place before the click that opens the dialog. The checks after
        // the click count on it returning only once the dialog has closed.
        WhenModal<EditUploadFilterDlg>([&](EditUploadFilterDlg *editor) {
            QCOMPARE(editor->TextEdit()->toPlainText(),
                     QStringLiteral(".DS_Store\nThumbs.db\nDesktop.ini"));
            editor->TextEdit()->setPlainText(text);
            Click(Child<QPushButton>(editor, "ok"));
        });
        Click(Child<QPushButton>(window.get(), "btnEditUploadFilter"));
        QCOMPARE(SettingManager::GetInstance()->GetUploadFilter(), list);
        // The label joins the entries with semicolons and keeps empty ones, so the list a, empty,
        // b reads "a;;b".
        QCOMPARE(Child<QLabel>(window.get(), "labelUploadFilter")->text(),
                 list.join(QLatin1Char(';')));
    }

    // Compares the width the hint's text needs with the width inside its label, in the program's
    // own font, as the tests' fixed font would measure something else.
    void theFilterHintShowsWhole()
    {
        SetApplicationFont();
        // A failed check returns early, and the guard still gives the fixed font back to the tests
        // that follow.
        const auto restore = qScopeGuard([] { WidgetFixture::UseFixedFont(); });
        auto window = Window();
        int room = 0;
        int needed = 0;
        WhenModal<EditUploadFilterDlg>([&](EditUploadFilterDlg *editor) {
            const auto *hint = Child<QLabel>(editor, "label_2");
            room = hint->contentsRect().width();
            needed = hint->fontMetrics().horizontalAdvance(hint->text());
            Click(Child<QPushButton>(editor, "cancel"));
        });
        Click(Child<QPushButton>(window.get(), "btnEditUploadFilter"));
        // Both widths start at 0, so this also proves that the editor came up and was measured;
        // without it 0 <= 0 would pass.
        QVERIFY(needed > 0);
        QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(room)));
    }

    // The title "设置" as the window paints it holds every dark pixel of the
    // same label given room to spare, on both pages and in both fonts: the
    // tests' and the program's.
    void theTitleShowsWhole_data()
    {
        QTest::addColumn<bool>("programFont");
        QTest::addColumn<int>("page");
        QTest::newRow("通用设置") << false << 0;
        QTest::newRow("快捷操作") << false << 1;
        QTest::newRow("program's font, 通用设置") << true << 0;
        QTest::newRow("program's font, 快捷操作") << true << 1;
    }

    void theTitleShowsWhole()
    {
        QFETCH(bool, programFont);
        QFETCH(int, page);
        // The font is chosen before the window is built, so the window is laid out and painted
        // with it.
        if (programFont)
            SetApplicationFont();
        const auto restore = qScopeGuard([] { WidgetFixture::UseFixedFont(); });
        auto window = Window();
        if (page == 1) {
            auto *navigator = Child<NavigatorWidget>(window.get(), "navigator");
            Click(navigator->findChildren<NaviatorItem *>(QString(), Qt::FindDirectChildrenOnly)
                      .at(1));
            QVERIFY(Child<QWidget>(window.get(), "shortcutFrame")->isVisible());
        }
        const auto *title = Child<QLabel>(window.get(), "titleLabel");
        QCOMPARE(title->text(), QStringLiteral("设置"));
        // Counts the pixels of an area with a grey value below 200. The area is in the image's own
        // pixels, and the loops include bottom() and right() because QRect gives the last row and
        // column inside the area.
        const auto ink = [](const QImage &image, const QRect &area) {
            int dark = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    dark += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
            }
            return dark;
        };
        // The same label with room to spare, taller by whole pixels above and
        // below so that its text lies at the same fraction of a pixel, painted
        // on top in the same window: as many dark pixels.
        auto *whole = new QLabel(window.get());
        whole->setFont(title->font());
        whole->setAlignment(title->alignment());
        whole->setText(title->text());
        // The 40 extra pixels each way keep this label's edges away from the glyphs, so its count
        // is that of the whole text.
        whole->setGeometry(10, 420, title->width() + 40, title->height() + 40);
        whole->raise();
        whole->show();
        // One picture holds both labels, so they are compared under the same painting conditions.
        const QImage shown = window->grab().toImage();
        const int painted = ink(shown, title->geometry());
        const int unclipped = ink(shown, whole->geometry());
        // Two blank labels would also have equal counts, so the comparison means something only if
        // there is ink at all.
        QVERIFY(unclipped > 0);
        QCOMPARE(painted, unclipped);
    }

    void restoreTheDefaultFilter_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    // Starts from a filter that differs from the default, so a cancelled question can be told from
    // a confirmed one. The store and the label must agree in both cases.
    void restoreTheDefaultFilter()
    {
        QFETCH(bool, confirm);
        SettingManager::GetInstance()->SetUploadFilter({QStringLiteral("mine.txt")});
        auto window = Window();
        WhenModal<MyMessageBox>([confirm](MyMessageBox *box) {
            if (confirm)
                box->onConfirm();
            else
                box->onCancel();
        });
        Click(Child<QPushButton>(window.get(), "btnRestoreUploadFilter"));
        const QString shown = confirm ? QStringLiteral(".DS_Store;Thumbs.db;Desktop.ini")
                                      : QStringLiteral("mine.txt");
        QCOMPARE(SettingManager::GetInstance()->GetUploadFilter().join(QLatin1Char(';')), shown);
        QCOMPARE(Child<QLabel>(window.get(), "labelUploadFilter")->text(), shown);
    }

    // A name counts when it is a GUID of 8-4-4-4-12 hex digits in braces followed by exactly .tmp
    // or .dat. The case of the hex digits does not matter, that of the extension does.
    void tempFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("temp");
        QTest::newRow("braced GUID .tmp") << kGuid + ".tmp" << true;
        QTest::newRow("braced GUID .dat") << kGuid + ".dat" << true;
        QTest::newRow("upper-case letters") << "{0123ABCD-4567-89EF-0123-456789ABCDEF}.tmp" << true;
        QTest::newRow("extension case counts") << kGuid + ".TMP" << false;
        QTest::newRow("not braced") << "0123abcd-4567-89ef-0123-456789abcdef.tmp" << false;
        QTest::newRow("short GUID") << "{0123abcd}.tmp" << false;
        QTest::newRow("plain name") << "abc.tmp" << false;
        QTest::newRow("other extension") << kGuid + ".exe" << false;
    }

    void tempFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, temp);
        QCOMPARE(SettingDialog::IsTempFileName(name), temp);
    }

    // Deleting too much here would cost a user's files or a running download. The files cover a
    // free block, a block in use, an ordinary .tmp file, and the same block name in a folder that
    // is searched and in one that is not.
    void theCleanerKeepsWhatIsInUse()
    {
        PutBusyDownload();
        const QString root = m_downloads.path() + QLatin1Char('/');
        Write(root + kGuid + ".tmp");
        Write(root + kBusyGuid + ".tmp");
        Write(root + "abc.tmp");
        // The folder x.tmp is searched and the folder x is not, though both hold a file of the
        // same name.
        Write(root + "x.tmp/" + kGuid + ".dat");
        Write(root + "x/" + kGuid + ".dat");
        // Links are not followed: neither into a folder nor to a file elsewhere.
        QTemporaryDir outside;
        Write(outside.path() + "/" + kGuid + ".tmp");
        // Both links have names that would qualify, a folder ending in .tmp and a braced GUID, so
        // it is their being links that keeps them out.
        QVERIFY(QFile::link(outside.path(), root + "link.tmp"));
        QVERIFY(QFile::link(outside.path() + "/" + kGuid + ".tmp",
                            root + "{99999999-2222-3333-4444-555555555555}.tmp"));

        auto window = Window();
        // 30 is three files of 10 bytes: the free block, the busy one and the one in x.tmp.
        // abc.tmp, the file in x and the linked files add nothing. Blocks in use are counted
        // although they are not cleaned.
        QCOMPARE(window->GetCacheSpace(m_downloads.path()), qint64(30));
        // Do not read the result as the number of files deleted: it is 1 here, while the free
        // block and the one in x.tmp are both gone afterwards.
        QCOMPARE(window->CleanTempFiles(m_downloads.path()), 1);
        QVERIFY(!QFile::exists(root + kGuid + ".tmp"));
        QVERIFY(QFile::exists(root + kBusyGuid + ".tmp"));
        QVERIFY(QFile::exists(root + "abc.tmp"));
        QVERIFY(!QFile::exists(root + "x.tmp/" + kGuid + ".dat"));
        QVERIFY(QFile::exists(root + "x/" + kGuid + ".dat"));
        QVERIFY(QFile::exists(outside.path() + "/" + kGuid + ".tmp"));
        // Asks about the link itself; QFile::exists() would follow it and answer for the target.
        QVERIFY(QFileInfo(root + "{99999999-2222-3333-4444-555555555555}.tmp").isSymLink());
        // What is left is the busy block's 10 bytes.
        QCOMPARE(window->GetCacheSpace(m_downloads.path()), qint64(10));
        // init() does not clear the transfer store, so the task has to be taken out here or later
        // tests would still find its block in use.
        DataCenter::GetInstance()->RemoveTasksFromDB(false, {QStringLiteral("busy")}, false);
    }

    // 2048 bytes are shown as a text starting with 2, that is 2048 / 1024. Just the start is
    // compared, which leaves the unit and the rest of the wording free. After the cleaning the
    // label has to follow without another Refresh() from the test.
    void theCacheBarShowsTheBlocks()
    {
        Write(m_downloads.path() + "/" + kGuid + ".dat", 2048);
        auto window = Window();
        window->Refresh();
        QVERIFY(
            Child<QLabel>(window.get(), "spaceprogress")->text().startsWith(QStringLiteral("2")));
        Click(Child<QPushButton>(window.get(), "btnclean"));
        QVERIFY(!QFile::exists(m_downloads.path() + "/" + kGuid + ".dat"));
        QVERIFY(
            Child<QLabel>(window.get(), "spaceprogress")->text().startsWith(QStringLiteral("0")));
    }

    // The table mirrors ShortcutManager row by row, with the description in column 0 and the key
    // text in column 1. The expected values come from the manager, so a changed shortcut does not
    // break the test.
    void theShortcutTableListsEveryKey()
    {
        auto window = Window();
        auto *table = Child<QTableView>(window.get(), "tableView");
        ShortcutManager *shortcuts = ShortcutManager::GetInstance();
        QCOMPARE(table->model()->rowCount(), shortcuts->GetCount());
        ShortcutKeyInfo first;
        QVERIFY(shortcuts->GetAt(0, first));
        QCOMPARE(table->model()->index(0, 0).data().toString(), first.description);
        QCOMPARE(table->model()->index(0, 1).data().toString(), first.keyText);
        auto *navigator = Child<NavigatorWidget>(window.get(), "navigator");
        navigator->SelectIndex(1);
        QVERIFY(table->isVisible());
        QVERIFY(!Child<QWidget>(window.get(), "scrollArea")->isVisible());
    }

    // Closing the upgrade dialog must not destroy it: the window hands out the same object after a
    // second opening.
    void theUpgradeDialogIsKept()
    {
        m_api->Upgrade().SetOffer(FakeUpgradeOffer());
        auto window = Window();
        auto *navigator = Child<NavigatorWidget>(window.get(), "navigator");
        WhenModal<UpgradeDlg>([](UpgradeDlg *dialog) { dialog->close(); });
        navigator->SelectIndex(2);
        UpgradeDlg *first = window->Upgrade();
        QVERIFY(first);
        QCOMPARE(first->State(), 3);
        // Drops the requests of the first opening, so the count at the end belongs to the second
        // alone.
        m_api->Service().ClearRequests();
        // The handler is set again for the second opening, before the entry that brings the dialog
        // up is selected.
        WhenModal<UpgradeDlg>([](UpgradeDlg *dialog) { dialog->close(); });
        navigator->SelectIndex(0);
        navigator->SelectIndex(2);
        QCOMPARE(window->Upgrade(), first);
        // Keeping the dialog does not mean keeping its old answer: opening it again sends one
        // request to the service.
        QCOMPARE(m_api->Service().Requests().size(), 1);
    }

    // Both columns are positions in the navigator's list. 0 and 1 switch the page, 2 opens the
    // upgrade dialog and 3 the about dialog.
    void theListMarksThePageShown_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("entry");
        QTest::newRow("检查更新 over 快捷操作") << 1 << 2;
        QTest::newRow("检查更新 over 通用设置") << 0 << 2;
        QTest::newRow("关于产品 over 快捷操作") << 1 << 3;
    }

    // Entries that open a dialog leave the page as it was; once the dialog
    // is closed through its own button, the list marks that page again.
    void theListMarksThePageShown()
    {
        QFETCH(int, page);
        QFETCH(int, entry);
        m_api->Upgrade().SetOffer(FakeUpgradeOffer());
        auto window = Window();
        auto *navigator = Child<NavigatorWidget>(window.get(), "navigator");
        // Taking direct children alone keeps the positions equal to those of the entries, which is
        // what the rows' numbers refer to.
        const QList<NaviatorItem *> items
            = navigator->findChildren<NaviatorItem *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(items.size(), 4);
        Click(items.at(page));
        // Set by the handlers. Without it the test would also pass if the entry opened no dialog,
        // as page and mark would then simply have stayed as they were.
        bool closed = false;
        if (entry == 2) {
            WhenModal<UpgradeDlg>([&closed](UpgradeDlg *dialog) {
                QCOMPARE(dialog->State(), 3);
                Click(Child<QPushButton>(dialog, "confirm"));
                closed = true;
            });
        } else {
            WhenModal<AboutDlg>([&closed](AboutDlg *dialog) {
                dialog->close();
                closed = true;
            });
        }
        Click(items.at(entry));
        QVERIFY(closed);
        QCOMPARE(Child<QWidget>(window.get(), "shortcutFrame")->isVisible(), page == 1);
        QCOMPARE(navigator->CurrentItem(), items.at(page));
        // The current item and the marks are separate answers of the navigator, so each entry is
        // checked: the page's own is marked and the other three are not.
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(items.at(i)->IsSelected(), i == page);
    }
};

VYN_TEST_MAIN(TestSettingDialog)
#include "tst_settingdialog.moc"
