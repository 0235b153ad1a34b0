// A newcomer's walk through the demo on a real display: the demo service as
// ./scripts/run-demo starts it, Vyn pointed at it, the sign-in typed into the
// login window, then the files page driven with the pointer and the keyboard:
// "照片" scrolled to its third page, a search, a label, a folder created,
// renamed and deleted, and hidden items shown with the demo's security key.
// Each change is read back from the service's drive; the pictures go to the
// gallery's folder.
#include "DemoWalkTest.h"
#include "testing/support/TestMain.h"
#include "testing/support/X11Desktop.h"

#include <QElapsedTimer>

using namespace X11Desktop;

namespace {
constexpr int kWalkWaitMs = DemoWalkClient::kWaitMs;
const QPoint kSearchBox(460, 30);
const QPoint kMoreButton(265, 89);
const QPoint kHiddenModeEntry(330, 153);
const QPoint kPathRoot(352, 143);
// The new-folder button right of the path "根目录".
const QPoint kNewFolderAtRoot(398, 143);
const QPoint kListMiddle(650, 450);
const QRect kPathRow(300, 135, 400, 16);
const QRect kFilesPage = DemoWalkClient::kFilesPage;
// The path bar's "退出搜索" button.
const QColor kLeaveSearch(0x5E, 0x67, 0x70);
// The message box's confirm button sits this far from its bottom right
// corner, whatever the box's size.
const QPoint kBoxConfirmFromCorner(46, 29);
// The security-key window's field and confirm button.
const QPoint kKeyField(185, 103);
const QPoint kKeyConfirm(317, 170);
const auto Row = DemoWalkClient::Row;
const auto IndexOf = DemoWalkClient::IndexOf;
const QString kDocuments = QStringLiteral("文档");
const QString kRestored = QStringLiteral("年度报告.txt");
// 回收站: the first row's tick box and its 原位置 cell, and the tool bar's
// 还原 once a row is ticked; the rows' text colour.
const QPoint kFirstBinCheck(258, 216);
const QRect kFirstBinPosition(620, 206, 120, 20);
const QPoint kRestore(426, 141);
const QColor kRowText(0x55, 0x55, 0x55);

// Clicks the confirm button of a message box; boxes differ in size with
// their text, so the point comes from the window's own size.
bool ConfirmBox(WId box)
{
    const QSize size = Grab(box).size();
    return !size.isEmpty()
           && Click(box, QPoint(size.width(), size.height()) - kBoxConfirmFromCorner);
}
} // namespace

class TestDemoWalk : public DemoWalkTest
{
    Q_OBJECT

    int Logged(const QString &text) { return m_client.Logged(text); }

    bool Picture(const QString &name) { return Save(m_main, m_pictures, name, kFilesPage); }

    QList<DemoService::Entry> Listed(const QString &folderId) { return m_client.Listed(folderId); }

    // Refreshes the page and waits until the view holds the service's listing.
    bool Refresh(const QString &folderId)
    {
        const QString filled = QStringLiteral("fill data : %1 0 1").arg(folderId);
        const int before = Logged(filled);
        return Key(QStringLiteral("ctrl+r"))
               && QTest::qWaitFor([&] { return Logged(filled) > before; }, kWalkWaitMs);
    }

    // Turns the wheel over the list until the client logged the text.
    bool ScrollUntilLogged(const QString &text)
    {
        QElapsedTimer timer;
        timer.start();
        while (Logged(text) == 0) {
            if (timer.elapsed() > kWalkWaitMs || !ScrollDown(m_main, kListMiddle, 20))
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    // Turns the wheel until another turn no longer changes the list.
    bool ScrollToTheEnd()
    {
        QImage shown = Settled(m_main, kFilesPage).copy(kFilesPage);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kWalkWaitMs) {
            if (!ScrollDown(m_main, kListMiddle, 60))
                return false;
            const QImage next = Settled(m_main, kFilesPage).copy(kFilesPage);
            if (next == shown)
                return true;
            shown = next;
        }
        return false;
    }

private slots:
    void scrollThePhotosToTheirThirdPage()
    {
        QVERIFY(m_main != 0);
        QVERIFY(Picture(QStringLiteral("demo_walk_root.png")));
        const QList<DemoService::Entry> root = Listed(QStringLiteral("0"));
        const QString photos = m_service.Find(QStringLiteral("0"), QStringLiteral("照片")).id;
        QVERIFY(!photos.isEmpty());
        QVERIFY(Click(m_main, Row(IndexOf(root, photos)), 2));
        QTRY_VERIFY_WITH_TIMEOUT(Logged(QStringLiteral("fill data : %1 0").arg(photos)) > 0,
                                 kWalkWaitMs);
        // 250 pictures, 100 a page: the wheel brings the later pages in as
        // the list nears their rows.
        const QString third = QStringLiteral("fill data : %1 2").arg(photos);
        QVERIFY2(ScrollUntilLogged(third), "the third page did not come");
        for (int page = 1; page <= 2; ++page)
            QVERIFY(Logged(QStringLiteral("LoadPage : %1 %2").arg(photos).arg(page)) > 0);
        QVERIFY2(ScrollToTheEnd(), "the list kept moving");
        QVERIFY(Picture(QStringLiteral("demo_walk_photos_page3.png")));
    }

    void searchThePhotos()
    {
        const QString filled = QStringLiteral("fill data : 000_Vyn 0");
        const int before = Logged(filled);
        QVERIFY(Click(m_main, kSearchBox));
        QVERIFY(Type(QStringLiteral("IMG_2024012")));
        QVERIFY(Key(QStringLiteral("Return")));
        QTRY_VERIFY_WITH_TIMEOUT(Logged(QStringLiteral("search_value=IMG_2024012")) > 0,
                                 kWalkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(Logged(filled) > before, kWalkWaitMs);
        QVERIFY(Picture(QStringLiteral("demo_walk_search.png")));
    }

    void openALabel()
    {
        QString travel;
        QColor colour;
        for (const QJsonObject &label : m_service.Labels()) {
            if (label.value(QStringLiteral("name")).toString() == QStringLiteral("旅行")) {
                travel = label.value(QStringLiteral("id")).toString();
                colour = QColor(label.value(QStringLiteral("color")).toString());
            }
        }
        QVERIFY(!travel.isEmpty() && colour.isValid());
        const QString failure = m_client.OpenLabel(colour);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTRY_VERIFY_WITH_TIMEOUT(Logged(QStringLiteral("file_label=") + travel) > 0, kWalkWaitMs);
        QVERIFY(Picture(QStringLiteral("demo_walk_label.png")));

        // Back out of the label's list, then up to the drive's top.
        const QPoint leave = FindColour(Grab(m_main), kPathRow, kLeaveSearch, 8);
        QVERIFY2(!leave.isNull(), "no 退出搜索 in the path bar");
        const QString atRoot = QStringLiteral("SetNavPosition : 0 0");
        const int before = Logged(atRoot);
        QVERIFY(Click(m_main, leave + QPoint(10, 3)));
        QVERIFY(Click(m_main, kPathRoot));
        QTRY_VERIFY_WITH_TIMEOUT(Logged(atRoot) > before, kWalkWaitMs);
        QVERIFY(Refresh(QStringLiteral("0")));
    }

    void createRenameAndDeleteAFolder()
    {
        const QString root = QStringLiteral("0");
        QVERIFY(Click(m_main, kNewFolderAtRoot));
        QTRY_VERIFY_WITH_TIMEOUT(Logged(QStringLiteral("create new folder start")) > 0,
                                 kWalkWaitMs);
        QVERIFY(Type(QStringLiteral("trip-2026")));
        QVERIFY(Key(QStringLiteral("Return")));
        DemoService::Entry created;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(created = m_service.Find(root, QStringLiteral("trip-2026"))).id.isEmpty(),
            kWalkWaitMs);
        QVERIFY(created.folder);
        QVERIFY(Picture(QStringLiteral("demo_walk_new_folder.png")));

        QVERIFY(Refresh(root));
        QVERIFY(Click(m_main, Row(IndexOf(Listed(root), created.id))));
        const QString filled = QStringLiteral("fill data : 0 0 1");
        const int before = Logged(filled);
        QVERIFY(Key(QStringLiteral("F2")));
        QVERIFY(Type(QStringLiteral("trip-2026-album")));
        QVERIFY(Key(QStringLiteral("Return")));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_service.Find(root, QStringLiteral("trip-2026-album")).id, created.id, kWalkWaitMs);
        QVERIFY(m_service.Find(root, QStringLiteral("trip-2026")).id.isEmpty());
        // The rename reloads the folder, which puts the row in its new place.
        QTRY_VERIFY_WITH_TIMEOUT(Logged(filled) > before, kWalkWaitMs);
        QVERIFY(Picture(QStringLiteral("demo_walk_renamed.png")));

        QVERIFY(Click(m_main, Row(IndexOf(Listed(root), created.id))));
        QVERIFY(Key(QStringLiteral("Delete")));
        const WId box = WaitForWindow(QStringLiteral("^信息提示$"), kWalkWaitMs);
        QVERIFY2(box != 0, "no question before the delete");
        QVERIFY(Save(box, m_pictures, QStringLiteral("demo_walk_delete_question.png")));
        QVERIFY(ConfirmBox(box));
        QTRY_VERIFY_WITH_TIMEOUT(m_service.RecycledIds().contains(created.id), kWalkWaitMs);
        QCOMPARE(IndexOf(Listed(root), created.id), -1);
    }

    // The demo account has a security key (the README names it), so the more
    // menu's hidden mode asks for it and then lists the hidden items.
    void showHiddenItemsWithTheDemoKey()
    {
        const QString root = QStringLiteral("0");
        QVERIFY(m_service.Find(root, QStringLiteral("私密")).id.isEmpty());
        const int windows = VisibleWindows(m_client.ProcessId());
        QVERIFY(Click(m_main, kMoreButton));
        // The menu is a window of its own: wait for it before choosing.
        QTRY_VERIFY_WITH_TIMEOUT(VisibleWindows(m_client.ProcessId()) > windows, kWalkWaitMs);
        QVERIFY(Click(m_main, kHiddenModeEntry));
        const WId verify = WaitForWindow(QStringLiteral("^安全验证$"), kWalkWaitMs);
        QVERIFY2(verify != 0, "no security-key window");
        QVERIFY(Click(verify, kKeyField));
        QVERIFY(Type(QStringLiteral("123456")));
        QVERIFY(Save(verify, m_pictures, QStringLiteral("demo_walk_security_key.png")));
        const QString filled = QStringLiteral("fill data : 0 0 1");
        const int before = Logged(filled);
        QVERIFY(Click(verify, kKeyConfirm));
        QTRY_VERIFY_WITH_TIMEOUT(!m_service.Find(root, QStringLiteral("私密")).id.isEmpty(),
                                 kWalkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(Logged(filled) > before, kWalkWaitMs);
        QVERIFY(Picture(QStringLiteral("demo_walk_hidden_items.png")));
    }

    // A file deleted from "文档" comes back from 回收站. The bin lists the
    // newest deletion first, so the restore moves the rows below it up.
    void restoreAFileFromTheRecycleBin()
    {
        const QString documents = m_service.Find(QStringLiteral("0"), kDocuments).id;
        const QString file = m_service.Find(documents, kRestored).id;
        QVERIFY(!documents.isEmpty() && !file.isEmpty());
        const QString opened = QStringLiteral("fill data : %1 0").arg(documents);
        QVERIFY(Click(m_main, Row(IndexOf(Listed(QStringLiteral("0")), documents)), 2));
        QTRY_VERIFY_WITH_TIMEOUT(Logged(opened) > 0, kWalkWaitMs);
        QVERIFY(Click(m_main, Row(IndexOf(Listed(documents), file))));
        QVERIFY(Key(QStringLiteral("Delete")));
        const WId box = WaitForWindow(QStringLiteral("^信息提示$"), kWalkWaitMs);
        QVERIFY2(box != 0, "no question before the delete");
        QVERIFY(ConfirmBox(box));
        QTRY_VERIFY_WITH_TIMEOUT(m_service.RecycledIds().contains(file), kWalkWaitMs);

        const QString bin = QStringLiteral("fill data : 222_Vyn 0");
        const int before = Logged(bin);
        QVERIFY(Key(QStringLiteral("ctrl+4")));
        QTRY_VERIFY_WITH_TIMEOUT(Logged(bin) > before, kWalkWaitMs);
        QVERIFY(Save(m_main, m_pictures, QStringLiteral("demo_walk_recycle_bin.png")));
        // The first row names "文档" as the file's former folder.
        QVERIFY(HasColour(Settled(m_main, kFilesPage), kFirstBinPosition, kRowText, 60));

        const int shown = Logged(bin);
        QVERIFY(Click(m_main, kFirstBinCheck));
        QVERIFY(Click(m_main, kRestore));
        const WId question = WaitForWindow(QStringLiteral("^信息提示$"), kWalkWaitMs);
        QVERIFY2(question != 0, "no question before the restore");
        QVERIFY(ConfirmBox(question));
        QTRY_COMPARE_WITH_TIMEOUT(m_service.Find(documents, kRestored).id, file, kWalkWaitMs);
        QVERIFY(!m_service.RecycledIds().contains(file));
        QTRY_VERIFY_WITH_TIMEOUT(Logged(bin) > shown, kWalkWaitMs);
        // The folder deleted earlier in the walk from the top folder moved up
        // into the first row: it has no former folder to name.
        const QImage restored = Settled(m_main, kFilesPage);
        QVERIFY(restored.save(m_pictures + QStringLiteral("/demo_walk_restored.png")));
        QVERIFY2(!HasColour(restored, kFirstBinPosition, kRowText, 60),
                 "the first row still names a former folder");
    }
};

VYN_TEST_MAIN(TestDemoWalk)
#include "tst_demowalk.moc"
