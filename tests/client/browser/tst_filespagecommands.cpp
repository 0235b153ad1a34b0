// The files page's commands offscreen against the fake service: the menus
// over different selections, the toolbar, copy, cut and paste, copy and move
// to a chosen folder, the share check, the export poll, hidden mode, uploads
// into the transfer engine's store and the subtitle picker.
#include "client/api/Requester.h"
#include "client/browser/CFileItem.h"
#include "client/browser/CNetPathDlg.h"
#include "client/browser/CNetPathWnd.h"
#include "client/browser/FileSystemUI.h"
#include "client/browser/FolderBrowser.h"
#include "client/browser/FolderPickerPage.h"
#include "client/browser/ShareDialogs.h"
#include "client/core/SettingManager.h"
#include "client/login/SafeVerifyWnd.h"
#include "client/records/ShortcutInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/shell/CompanionStarter.h"
#include "client/transfer/CTransferQueue.h"
#include "client/widgets/CCustomContainer.h"
#include "client/widgets/CFindWnd.h"
#include "client/widgets/CMenuWidget.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/CTipDialog.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/MyMenu.h"
#include "client/widgets/ShortcutManager.h"
#include "common/CompanionRecords.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"
#include "resources/VynResources.h"
#include "testing/fakecompanion/FakeCompanionFiles.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/fakeservice/FakeState.h"
#include "testing/support/CompanionSenderStandIn.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FilesPageFixture.h"
#include "testing/support/PageNavigatorStandIn.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"
#include "testing/support/WindowNoticesStandIn.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidgetAction>

using namespace FileViewFixture;
using namespace FilesPageFixture;

// Stands for the main window: records what the page asks of it.
class RecordingWindow : public QMainWindow,
                        public PageNavigatorStandIn,
                        public WindowNoticesStandIn,
                        public CompanionSenderStandIn
{
    Q_OBJECT
public:
    QStringList calls;
    bool linkTaskAdded = true;

    void ShowNotifyMessage(QString msg, int type) override
    {
        calls.append(QStringLiteral("notify %1 %2").arg(type).arg(msg));
    }
    void ActivateShortcut(int id, QVariant value) override
    {
        calls.append(QStringLiteral("shortcut %1%2").arg(id).arg(value.toString()));
    }
    void SendUploadSuccess(QString sid) override { calls.append("subtitle " + sid); }
    void SendToDocViewer(QByteArray record) override
    {
        DocViewerInfo doc;
        if (DocViewerInfo::Decode(record, &doc))
            calls.append(
                QStringLiteral("document %1 %2 %3").arg(doc.fileId, doc.fileName, doc.pickCode));
    }
    bool NewLinkTask() override
    {
        calls.append(QStringLiteral("link task"));
        return linkTaskAdded;
    }
    void ShowRecyclePage() override { calls.append(QStringLiteral("recycle")); }
};

namespace {
const int kWait = 20000;

QString ToastText(FileSystemUI &page)
{
    for (QLabel *label : page.GetBrowser()
                             ->findChild<CTipWindow *>(QStringLiteral("toast"))
                             ->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            return label->text();
    }
    return QString();
}

QStringList EntryTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->text());
    return texts;
}

QString LabelTexts(QWidget *widget)
{
    QString text;
    for (QLabel *label : widget->findChildren<QLabel *>())
        text += label->text();
    return text;
}

// Acts once on the first modal dialog of type T while the returned timer lives.
template<typename T>
std::unique_ptr<QTimer> WatchModal(std::function<void(T *)> handle)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(20);
    QTimer *raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, [raw, handle] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            raw->stop();
            handle(dialog);
        }
    });
    timer->start();
    return timer;
}

QList<TransferFileInfo> Uploads()
{
    QList<TransferFileInfo> tasks;
    Center()->GetAllTasks(true, &tasks);
    return tasks;
}
} // namespace

class TestFilesPageCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<Worker> m_worker;
    std::unique_ptr<RecordingWindow> m_window;
    FileSystemUI *m_page = nullptr;
    QTemporaryDir m_disk;

    // The listings start with the page, once the test has arranged the drive:
    // started before, they could list the top folder first, and the page then
    // showed that listing without the test's items.
    FileSystemUI &Page(bool listings = true)
    {
        if (listings)
            m_worker = std::make_unique<Worker>();
        m_window = std::make_unique<RecordingWindow>();
        m_window->resize(1235, 764);
        m_page = new FileSystemUI(m_window.get());
        m_page->UpdateLayout();
        m_window->show();
        m_page->show();
        return *m_page;
    }

    QString Folder(const QString &name, const QString &parent = QStringLiteral("0"))
    {
        return QString::number(m_api->AddFolder(name, parent.toLongLong()));
    }

    QString File(const QString &name, const QString &parent, const QVariantMap &fields = {})
    {
        return QString::number(m_api->AddFile(name, "x", parent.toLongLong(), fields));
    }

    // The names the fake drive holds in a folder, sorted.
    QStringList DriveNames(const QString &folder)
    {
        return m_api->Service().Edit([&](FakeState &state) {
            QStringList names;
            for (const FakeEntry &entry : state.Children(FakeApi::kUserId, folder.toLongLong()))
                names.append(entry.name);
            names.sort();
            return names;
        });
    }

    static bool Shows(CFileView *view, const QString &cid)
    {
        return view && view->GetFolder().GetId() == cid && view->GetFolder().IsPageLoaded(0)
               && !view->IsLoadTimerRunningForTest();
    }

    CFileView *Open(FileSystemUI &page, const QString &folder)
    {
        page.OpenDir(folder);
        CFileView *view = page.GetCurrentView();
        if (!QTest::qWaitFor([&] { return Shows(view, folder); }, kWait))
            return nullptr;
        return view;
    }

    static void Select(CFileView *view, const QStringList &ids)
    {
        view->ClearSelection();
        for (const QString &id : ids)
            view->SetItemSelected(id, true);
    }

    // A key where a user's key goes: the focused widget, else the window.
    static void
    Press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(
            focused && window->isAncestorOf(focused) ? focused : window, key, modifiers);
    }

    // The upload or the move picker, opened from the page as a user opens it
    // on a folder of four folders, "archive" among them; keys acts inside
    // it, given the folder shown and "archive". chosen names what the picker
    // then uploads or moves the page's file to: "match" (archive), "shown"
    // or nothing.
    using PickerKeys
        = std::function<void(CNetPathDlg *, const QString &shown, const QString &match)>;
    void RunPicker(bool upload, const QString &chosen, const PickerKeys &keys)
    {
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", savedHome);
            Center()->SetLocalRootPath(QStringLiteral("root/"));
        });
        QString shown;
        QString match;
        QString source;
        QString file;
        if (upload) {
            qputenv("HOME", home.path().toUtf8());
            for (const char *name : {"archive/inner", "other", "photos", "music"})
                QVERIFY(QDir(home.path()).mkpath(QString::fromLatin1(name)));
            shown = home.path() + QLatin1Char('/');
            match = shown + QStringLiteral("archive/");
            Center()->SetLocalRootPath(shown);
        } else {
            source = Folder(QStringLiteral("来源"));
            file = File(QStringLiteral("旧.txt"), source);
            shown = Folder(QStringLiteral("收件"));
            match = Folder(QStringLiteral("archive"), shown);
            for (const char *name : {"other", "photos", "music"})
                Folder(QString::fromLatin1(name), shown);
            SettingManager::GetInstance()->SetLastSelectedCid(shown);
        }
        FileSystemUI &page = Page();
        if (!upload) {
            CFileView *view = Open(page, source);
            QVERIFY(view);
            Select(view, {file});
        }
        // A picker the row leaves open is closed.
        const auto pick = WatchModal<CNetPathDlg>([&](CNetPathDlg *picker) {
            keys(picker, shown, match);
            if (picker->isVisible())
                picker->reject();
        });
        if (upload)
            QTest::mouseClick(page.GetUploadButton(), Qt::LeftButton);
        else
            page.MoveTo();
        if (QTest::currentTestFailed())
            return;
        const QString target = chosen == QLatin1String("match")   ? match
                               : chosen == QLatin1String("shown") ? shown
                                                                  : QString();
        if (upload) {
            QStringList uploaded;
            for (const TransferFileInfo &task : Uploads())
                uploaded.append(task.fileid);
            QCOMPARE(uploaded, target.isEmpty() ? QStringList() : QStringList{target});
        } else {
            QVERIFY2(DriveNames(target).contains(QStringLiteral("旧.txt")), qPrintable(target));
            QCOMPARE(DriveNames(source), QStringList());
        }
    }

    // The picker in the mode on the folder shown, "archive" among its rows,
    // active with the keys in the list; *view is the list.
    static void FocusPickerList(
        CNetPathDlg *picker, int mode, const QString &shown, const QString &match, CFileView **view)
    {
        FolderBrowser *browser = picker->GetPage()->GetBrowser();
        QTRY_VERIFY_WITH_TIMEOUT(Shows(browser->GetCurrentView(), shown), kWait);
        browser->ChangeView(mode);
        QTRY_VERIFY_WITH_TIMEOUT(
            Shows(*view = browser->GetCurrentView(), shown) && (*view)->GetItemById(match), kWait);
        QApplication::setActiveWindow(picker);
        QVERIFY(QTest::qWaitForWindowActive(picker));
        auto *list = (*view)->findChild<QListWidget *>();
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), list);
    }

    // The keys of pickerKeys inside the modal picker.
    static void RunPickerKeys(CNetPathDlg *picker,
                              int mode,
                              bool bar,
                              const QString &typed,
                              const QString &shown,
                              const QString &match)
    {
        CFileView *view = nullptr;
        FocusPickerList(picker, mode, shown, match, &view);
        if (QTest::currentTestFailed())
            return;
        if (bar) {
            Press(picker, Qt::Key_F, Qt::ControlModifier);
            QCoreApplication::processEvents();
            QVERIFY(view->GetFindWnd()->isVisible());
            QTRY_COMPARE(QApplication::focusWidget(),
                         view->GetFindWnd()->findChild<QLineEdit *>(QStringLiteral("lineEdit")));
            QTest::keyClicks(QApplication::focusWidget(), typed);
            Press(picker, Qt::Key_Return);
            QVERIFY(picker->isVisible());
            QCOMPARE(view->MarkedMatchId(), typed.isEmpty() ? QString() : match);
            QCOMPARE(view->GetSelectedIds(), QStringList());
        }
        if (!typed.isEmpty()) {
            Press(picker, Qt::Key_Return);
            QVERIFY(picker->isVisible());
            QCOMPARE(view->GetSelectedIds(), QStringList{match});
        }
        Press(picker, Qt::Key_Return);
    }

    // The find bar of a picker, through its keys: Ctrl+F, the text, Return
    // finds and marks the match without ticking it, in a look of its own,
    // and the bar shows the count above the rows; Return then ticks the
    // match; Escape in the bar closes the bar and leaves the picker open, and
    // the next Return confirms the match.
    static void RunFindBar(CNetPathDlg *picker,
                           int mode,
                           const QString &typed,
                           const QString &shown,
                           const QString &match)
    {
        CFileView *view = nullptr;
        FocusPickerList(picker, mode, shown, match, &view);
        if (QTest::currentTestFailed())
            return;
        const QString counted = CountLabel(*view)->text();
        CFindWnd *bar = view->GetFindWnd();
        auto *edit = bar->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        Press(picker, Qt::Key_F, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(bar->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, typed);
        Press(picker, Qt::Key_Return);
        QVERIFY(picker->isVisible());
        QCOMPARE(view->MarkedMatchId(), match);
        auto *marked = static_cast<CFileItem *>(view->GetItemById(match));
        QVERIFY(!marked->GetCheckButton()->IsChecked());
        QCOMPARE(CountLabel(*view)->text(), counted);
        auto *position = bar->findChild<QLabel *>(QStringLiteral("position"));
        QVERIFY(position->isVisible());
        QCOMPARE(position->text(), QStringLiteral("1/1"));
        QList<CFileItem *> rows;
        for (const CNode *entry : view->GetEntriesForTest()) {
            if (CListItem *row = view->GetItemById(entry->GetId()))
                rows.append(static_cast<CFileItem *>(row));
        }
        // The match is neither a plain row nor a ticked one to the eye.
        CFileItem *other = nullptr;
        for (CFileItem *row : rows) {
            if (row != marked)
                other = row;
        }
        QVERIFY(other);
        const auto edge = [](CFileItem *row) {
            const QImage image = row->GetWidget()->grab().toImage();
            return QColor(image.pixel(2, image.height() / 2));
        };
        const QColor look = edge(marked);
        QVERIFY2(look != edge(other), qPrintable(look.name()));
        // No shown row's name lies under the bar.
        const QRect barArea(bar->mapTo(picker, QPoint()), bar->size());
        const QWidget *rowsPort = view->findChild<QListWidget *>()->viewport();
        const QRect rowsArea(rowsPort->mapTo(picker, QPoint()), rowsPort->size());
        for (CFileItem *row : rows) {
            CTextLabel *name = row->GetName();
            const QRect nameArea
                = QRect(name->mapTo(picker, QPoint()), name->size()).intersected(rowsArea);
            QVERIFY2(!nameArea.isEmpty() && !nameArea.intersects(barArea),
                     qPrintable(name->text()));
        }
        Press(picker, Qt::Key_Return);
        QVERIFY(picker->isVisible());
        QCOMPARE(view->GetSelectedIds(), QStringList{match});
        QVERIFY(marked->GetCheckButton()->IsChecked());
        QVERIFY(CountLabel(*view)->text() != counted);
        QVERIFY(edge(marked) != look);
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        Press(picker, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->result(), int(QDialog::Rejected));
        QCOMPARE(view->GetSelectedIds(), QStringList{match});
        Press(picker, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_disk.isValid());
        InitVynResources();
        CTipWindow::SetTiming({0, 60000, 60000, 0, 0});
        ShortcutManager::GetInstance()->Init(nullptr);
        TransferEngineFixture::LoadStores();
        // The document viewer starts from the fake's links and gets its record at once.
        CompanionStarter::Install();
        CompanionStarter::SetCompanionFolder(FakeCompanionFiles::LinkFolder());
        CompanionStarter::DocViewerDelayMs() = 0;
    }

    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        Center()->ClearDirNodes();
        Center()->SetFileListRequest(QStringLiteral("0"), 0, QString(), QString(), 0, 0);
        Center()->SetHiddenState(QStringLiteral("0"), 0);
        Center()->SetShortcuts({});
        SettingManager::GetInstance()->SetLastSelectedCid(QStringLiteral("0"));
        SetVip(true);
        TransferEngineFixture::ResetQueues();
        TransferEngineFixture::Queue(TRANSFER_UPLOAD)->Pause();
    }

    void cleanup()
    {
        m_window.reset();
        m_page = nullptr;
        m_worker.reset();
        TransferEngineFixture::ResetQueues();
        QStringList ids;
        for (const TransferFileInfo &task : Uploads())
            ids.append(task.taskid);
        Center()->RemoveTasksFromDB(true, ids, false);
        m_api.reset();
    }

    void contextMenus_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("fromToolbar");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QSize>("size");
        QTest::newRow("one restricted file")
            << "restricted" << false << QStringList{"删除", "属性"} << QSize(150, 62);
        QTest::newRow("a plain file") << "file" << false
                                      << QStringList{"打开",
                                                     "下载",
                                                     "分享",
                                                     "删除",
                                                     "重命名",
                                                     "星标",
                                                     "标签",
                                                     "移动",
                                                     "复制到",
                                                     "加密隐藏",
                                                     "属性"}
                                      << QSize(150, 332);
        QTest::newRow("a plain file, from the toolbar")
            << "file" << true << QStringList{"移动", "复制到", "加密隐藏", "属性"}
            << QSize(150, 122);
        QTest::newRow("a file of search results") << "search" << false
                                                  << QStringList{"打开",
                                                                 "打开原目录",
                                                                 "下载",
                                                                 "分享",
                                                                 "删除",
                                                                 "重命名",
                                                                 "星标",
                                                                 "标签",
                                                                 "移动",
                                                                 "复制到",
                                                                 "加密隐藏",
                                                                 "属性"}
                                                  << QSize(150, 362);
        QTest::newRow("a shortcut folder and another")
            << "shortcuts" << true
            << QStringList{"移动", "复制到", "加密隐藏", "设为分类", "取消分类", "目录树", "属性"}
            << QSize(150, 212);
        QTest::newRow("all starred") << "starred" << false
                                     << QStringList{"打开",
                                                    "下载",
                                                    "分享",
                                                    "删除",
                                                    "重命名",
                                                    "取消星标",
                                                    "标签",
                                                    "移动",
                                                    "复制到",
                                                    "加密隐藏",
                                                    "属性"}
                                     << QSize(150, 332);
        QTest::newRow("all hidden")
            << "hidden" << true << QStringList{"移动", "复制到", "取消加密", "属性"}
            << QSize(150, 122);
    }

    void contextMenus()
    {
        QFETCH(QString, selection);
        QFETCH(bool, fromToolbar);
        QFETCH(QStringList, entries);
        QFETCH(QSize, size);
        const QString folder = Folder(QStringLiteral("资料"));
        QStringList ids;
        if (selection == QLatin1String("restricted")) {
            ids << File(QStringLiteral("审核中.mp4"), folder, {{"ic", "1"}});
        } else if (selection == QLatin1String("starred")) {
            ids << File(QStringLiteral("a.txt"), folder, {{"ism", "1"}})
                << File(QStringLiteral("b.txt"), folder, {{"ism", "1"}});
        } else if (selection == QLatin1String("hidden")) {
            m_api->Service().Edit(
                [](FakeState &state) { state.Record(FakeApi::kUserId).profile.show = "1"; });
            ids << File(QStringLiteral("密.txt"), folder, {{"isp", 1}});
        } else if (selection == QLatin1String("shortcuts")) {
            ids << Folder(QStringLiteral("常用"), folder) << Folder(QStringLiteral("其他"), folder);
        } else {
            ids << File(QStringLiteral("报告.docx"), folder);
        }
        FileSystemUI &page = Page();
        // After the page's own fetch of the shortcut folders.
        if (selection == QLatin1String("shortcuts"))
            Center()->SetShortcuts({{QStringLiteral("常用"), ids.first(), 1}});
        CFileView *view = nullptr;
        if (selection == QLatin1String("search")) {
            Open(page, folder);
            page.Search(QStringLiteral("报告"));
            view = page.GetCurrentView();
            QTRY_VERIFY_WITH_TIMEOUT(view->GetItemById(ids.first()), kWait);
        } else {
            view = Open(page, folder);
        }
        QVERIFY(view);
        Select(view, ids);
        std::unique_ptr<QMenu> menu(page.BuildContextMenu(fromToolbar));
        QVERIFY(menu);
        QCOMPARE(EntryTexts(menu.get()), entries);
        QCOMPARE(menu->size(), size);
        QCOMPARE(menu->objectName(), QStringLiteral("customMenu"));
    }

    void noMenuOverAnEmptyFolder()
    {
        const QString folder = Folder(QStringLiteral("空"));
        FileSystemUI &page = Page();
        QVERIFY(Open(page, folder));
        QTRY_VERIFY_WITH_TIMEOUT(page.GetBrowser()->GetEmptyPrompt()->isVisible(), kWait);
        QVERIFY(!page.BuildContextMenu(false));
    }

    void moreMenuFollowsHiddenMode_data()
    {
        QTest::addColumn<int>("hidden");
        QTest::addColumn<QString>("entry");
        QTest::newRow("hidden mode off") << 0 << "进入隐藏模式";
        QTest::newRow("hidden mode on") << 1 << "退出隐藏模式";
    }

    void moreMenuFollowsHiddenMode()
    {
        QFETCH(int, hidden);
        QFETCH(QString, entry);
        FileSystemUI &page = Page();
        Center()->SetHiddenState(QStringLiteral("1"), hidden);
        std::unique_ptr<QMenu> menu(page.BuildMoreMenu());
        QCOMPARE(EntryTexts(menu.get()), (QStringList{"回收站", entry}));
        QCOMPARE(menu->size(), QSize(148, 62));
        menu->actions().first()->trigger();
        QCOMPARE(m_window->calls, QStringList{"recycle"});
    }

    void labelMenu()
    {
        FileSystemUI &page = Page();
        std::unique_ptr<QMenu> menu(page.BuildLabelMenu());
        QCOMPARE(EntryTexts(menu.get()),
                 (QStringList{"批量添加", "批量重设", "批量替换", "批量移除"}));
        QCOMPARE(menu->size(), QSize(130, 122));
    }

    void toolbarFollowsTheSelection_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<bool>("restricted");
        QTest::newRow("plain") << QVariantMap() << false;
        QTest::newRow("restricted") << QVariantMap{{"ic", "1"}} << true;
    }

    void toolbarFollowsTheSelection()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(bool, restricted);
        const QString folder = Folder(QStringLiteral("资料"));
        const QString file = File(QStringLiteral("a.txt"), folder, fields);
        FileSystemUI &page = Page();
        CFileView *view = Open(page, folder);
        QVERIFY(view);
        CToolBar *bar = page.GetCommandBar();
        const int fullWidth = [&] {
            for (int command : {1, 2, 4, 5, 17})
                bar->SetItemHidden(command, false);
            return bar->GetTotalWidth();
        }();
        Select(view, {file});
        QVERIFY(bar->HasSelection());
        QCOMPARE(bar->GetTotalWidth() < fullWidth, restricted);
        view->ClearSelection();
        QVERIFY(!bar->HasSelection());
    }

    void starTurnsIntoUnstar()
    {
        const QString folder = Folder(QStringLiteral("资料"));
        const QString file = File(QStringLiteral("a.txt"), folder);
        FileSystemUI &page = Page();
        CFileView *view = Open(page, folder);
        QVERIFY(view);
        Select(view, {file});
        page.OnToolSelected(5);
        QTRY_VERIFY_WITH_TIMEOUT(m_api->Service().Edit([&](FakeState &state) {
            return state.Entry(file.toLongLong())->fields.value("ism").toString() == "1";
        }),
                                 kWait);
        // The bar now offers unstar for the rest of that selection.
        Select(view, {file});
        page.GetCommandBar()->SetStarState(1);
        page.OnToolSelected(6);
        QTRY_VERIFY_WITH_TIMEOUT(m_api->Service().Edit([&](FakeState &state) {
            return state.Entry(file.toLongLong())->fields.value("ism").toString() != "1";
        }),
                                 kWait);
    }

    void cloudDownloadEntry_data()
    {
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("toast");
        QTest::newRow("added") << true << "添加云下载成功！";
        QTest::newRow("cancelled") << false << "";
    }

    void cloudDownloadEntry()
    {
        QFETCH(bool, added);
        QFETCH(QString, toast);
        FileSystemUI &page = Page();
        m_window->linkTaskAdded = added;
        emit page.GetUploadMenu()->triggered(51);
        QCOMPARE(m_window->calls, QStringList{"link task"});
        QCOMPARE(ToastText(page), toast);
    }

    void shortcutFolders_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<QStringList>("shortcutsAfter");
        QTest::newRow("set as shortcut folders") << true << QStringList{"常用", "其他"};
        QTest::newRow("removed from them") << false << QStringList();
    }

    void shortcutFolders()
    {
        QFETCH(bool, add);
        QFETCH(QStringList, shortcutsAfter);
        const QString first = Folder(QStringLiteral("常用"));
        const QString second = Folder(QStringLiteral("其他"));
        if (!add) {
            m_api->Service().Edit([&](FakeState &state) {
                state.Record(FakeApi::kUserId).shortcuts
                    = {{first.toLongLong(), 1}, {second.toLongLong(), 2}};
            });
        }
        FileSystemUI &page = Page();
        CFileView *view = page.GetCurrentView();
        QTRY_VERIFY_WITH_TIMEOUT(view->GetItemById(second), kWait);
        Select(view, {first, second});
        page.SetFolderShortcut(add);
        QCOMPARE(ToastText(page), QStringLiteral("设置成功"));
        QStringList names;
        for (const ShortcutInfo &shortcut : *Center()->GetShortcuts())
            names.append(shortcut.name);
        QCOMPARE(names, shortcutsAfter);
    }

    void rightClickOpensTheMenuOnRowsOnly_data()
    {
        QTest::addColumn<bool>("onRow");
        QTest::newRow("on a row") << true;
        QTest::newRow("on empty space") << false;
    }

    void rightClickOpensTheMenuOnRowsOnly()
    {
        QFETCH(bool, onRow);
        const QString folder = Folder(QStringLiteral("资料"));
        const QString file = File(QStringLiteral("a.txt"), folder);
        FileSystemUI &page = Page();
        CFileView *view = Open(page, folder);
        QVERIFY(view);
        Select(view, {file});
        auto *list = view->findChild<QListWidget *>();
        QVERIFY(list && view->GetItemById(file));
        const QRect row = list->visualItemRect(view->GetItemById(file)->GetListItem());
        const QPoint at = onRow ? view->mapFromGlobal(list->viewport()->mapToGlobal(row.center()))
                                : QPoint(20, view->height() - 40);
        QStringList entries;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                entries = EntryTexts(menu);
                menu->close();
            }
        });
        closer.start(20);
        QMetaObject::invokeMethod(view, "customContextMenuRequested", Q_ARG(QPoint, at));
        QCOMPARE(entries.isEmpty(), !onRow);
        if (onRow)
            QCOMPARE(entries.first(), QStringLiteral("打开"));
    }

    void selectionLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("toast");
        QTest::newRow("1000 to move") << 1000 << 0 << true << "";
        QTest::newRow("1001 to move") << 1001 << 0 << false << "移动文件(夹)个数不能超过1000";
        QTest::newRow("1001 to copy") << 1001 << 1 << false << "复制文件(夹)个数不能超过1000";
    }

    void selectionLimit()
    {
        QFETCH(int, count);
        QFETCH(int, kind);
        QFETCH(bool, passes);
        QFETCH(QString, toast);
        LocalFolder folder(QStringLiteral("901"));
        for (int i = 0; i < count; ++i)
            folder.AddFile(QString::number(5000 + i), QStringLiteral("f%1.txt").arg(i));
        folder.Put();
        FileSystemUI &page = Page();
        CFileView *view = page.GetCurrentView();
        view->SetNavPosition(QStringLiteral("901"), 0, true, QString(), QString(), 0);
        view->SelectAll(true, true);
        CFileView *checked = nullptr;
        QStringList ids;
        QCOMPARE(page.CheckSelection(kind, &checked, &ids), passes);
        QCOMPARE(ids.size(), count);
        QCOMPARE(ToastText(page), toast);
    }

    void pasteTwice_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QStringList>("inSource");
        QTest::addColumn<int>("copiesInTarget");
        QTest::newRow("cut pastes once") << true << QStringList() << 1;
        QTest::newRow("copy pastes again") << false << QStringList{"计划.txt"} << 2;
    }

    void pasteTwice()
    {
        QFETCH(bool, cut);
        QFETCH(QStringList, inSource);
        QFETCH(int, copiesInTarget);
        const QString source = Folder(QStringLiteral("来源"));
        const QString target = Folder(QStringLiteral("目标"));
        const QString file = File(QStringLiteral("计划.txt"), source);
        FileSystemUI &page = Page();
        CFileView *view = Open(page, source);
        QVERIFY(view);
        Select(view, {file});
        if (cut)
            page.CutSelected();
        else
            page.CopySelected();
        QCOMPARE(page.GetOperations()->GetClipboardIds(), QStringList{file});
        QVERIFY(Open(page, target));
        page.PasteFiles();
        page.PasteFiles();
        QStringList copies;
        for (int i = 0; i < copiesInTarget; ++i)
            copies.append(QStringLiteral("计划.txt"));
        QCOMPARE(DriveNames(target), copies);
        QCOMPARE(DriveNames(source), inSource);
        QCOMPARE(page.GetOperations()->GetClipboardIds().isEmpty(), cut);
        QCOMPARE(ModelRequest().cid, target);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(page.GetCurrentView(), target), kWait);
        // The second paste's refresh can arrive after the first one's.
        QTRY_COMPARE_WITH_TIMEOUT(
            page.GetCurrentView()->GetFolder().GetChildren().size(), copiesInTarget, kWait);
    }

    void copyToTwoTargetsMoveToTheFirst()
    {
        const QString source = Folder(QStringLiteral("来源"));
        const QString first = Folder(QStringLiteral("甲"));
        const QString second = Folder(QStringLiteral("乙"));
        const QString file = File(QStringLiteral("图.png"), source);
        FileSystemUI &page = Page();
        LocalFolder(first).Put();
        LocalFolder(second).Put();
        QVERIFY(page.CopyFiles(source, {file}, {first, second}));
        QCOMPARE(DriveNames(first), QStringList{"图.png"});
        QCOMPARE(DriveNames(second), QStringList{"图.png"});
        QVERIFY(!Center()->IsDirNodeExist(first));
        QVERIFY(!Center()->IsDirNodeExist(second));
        QCOMPARE(ToastText(page), QStringLiteral("文件复制成功"));
        QVERIFY(page.MoveFiles(source, {file}, {second, first}));
        QCOMPARE(DriveNames(second), (QStringList{"图.png", "图.png"}));
        QCOMPARE(DriveNames(source), QStringList());
        QCOMPARE(ToastText(page), QStringLiteral("文件移动成功"));
    }

    void failedCopyIsReported()
    {
        const QString source = Folder(QStringLiteral("来源"));
        const QString file = File(QStringLiteral("图.png"), source);
        FileSystemUI &page = Page();
        QVERIFY(!page.CopyFiles(source, {file}, {QStringLiteral("987654")}));
        QVERIFY(!ToastText(page).isEmpty());
        QVERIFY(ToastText(page) != QStringLiteral("文件复制成功"));
        QVERIFY(!page.MoveFiles(source, {file}, {}));
    }

    void moveToAChosenFolder()
    {
        const QString source = Folder(QStringLiteral("来源"));
        const QString target = Folder(QStringLiteral("归档"));
        const QString file = File(QStringLiteral("旧.txt"), source);
        File(QStringLiteral("留下.txt"), source);
        FileSystemUI &page = Page();
        CFileView *view = Open(page, source);
        QVERIFY(view);
        Select(view, {file});
        SettingManager::GetInstance()->SetLastSelectedCid(target);
        DialogTest::WhenModal<CNetPathDlg>([](CNetPathDlg *picker) { picker->OnBtnClick(); });
        page.MoveTo();
        QCOMPARE(DriveNames(target), QStringList{"旧.txt"});
        QCOMPARE(DriveNames(source), QStringList{"留下.txt"});
        QCOMPARE(ModelRequest().cid, source);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, source), kWait);
        QCOMPARE(ShownNames(*view), QStringList{"留下.txt"});
    }

    void cancelledPickerChangesNothing()
    {
        const QString source = Folder(QStringLiteral("来源"));
        const QString file = File(QStringLiteral("旧.txt"), source);
        FileSystemUI &page = Page();
        CFileView *view = Open(page, source);
        QVERIFY(view);
        Select(view, {file});
        DialogTest::WhenModal<CNetPathDlg>([](CNetPathDlg *picker) { picker->reject(); });
        page.CopyTo();
        QCOMPARE(DriveNames(source), QStringList{"旧.txt"});
        QCOMPARE(ModelRequest().cid, source);
    }

    void shareCheck_data()
    {
        QTest::addColumn<int>("shareErrno");
        QTest::addColumn<bool>("confirmShown");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused") << 4100014 << false << "文件含违规内容，不能分享";
        QTest::newRow("allowed") << 0 << true << "";
    }

    void shareCheck()
    {
        QFETCH(int, shareErrno);
        QFETCH(bool, confirmShown);
        QFETCH(QString, toast);
        const QString folder = Folder(QStringLiteral("资料"));
        const QString file = File(QStringLiteral("a.txt"), folder, {{"share_errno", shareErrno}});
        m_api->Service().Edit(
            [](FakeState &state) { state.Record(FakeApi::kUserId).shareAgreementAccepted = true; });
        ShareDialogs::ForgetAgreementForTest();
        FileSystemUI &page = Page();
        CFileView *view = Open(page, folder);
        QVERIFY(view);
        Select(view, {file});
        bool shown = false;
        QString text;
        const auto watch = WatchModal<MyMessageBox>([&](MyMessageBox *box) {
            shown = true;
            text = LabelTexts(box);
            box->reject();
        });
        page.ShareSelected();
        QCOMPARE(shown, confirmShown);
        QCOMPARE(ToastText(page), toast);
        if (confirmShown)
            QVERIFY(text.contains(QStringLiteral("确定分享文件吗？")));
        // A refused pre-check ends the command before the agreement is looked up.
        QCOMPARE(m_api->RequestsTo("GET", "/pc/user/allow_protocol").size(), confirmShown ? 1 : 0);
    }

    void exportPolls_data()
    {
        QTest::addColumn<int>("pendingPolls");
        QTest::addColumn<int>("polls");
        QTest::addColumn<bool>("opened");
        QTest::newRow("ready at the third poll") << 2 << 3 << true;
        QTest::newRow("given up after five") << 10 << 5 << false;
    }

    void exportPolls()
    {
        QFETCH(int, pendingPolls);
        QFETCH(int, polls);
        QFETCH(bool, opened);
        const QString folder = Folder(QStringLiteral("项目"));
        Folder(QStringLiteral("子目录"), folder);
        FileSystemUI &page = Page();
        CFileView *view = page.GetCurrentView();
        QTRY_VERIFY_WITH_TIMEOUT(view->GetItemById(folder), kWait);
        Select(view, {folder});
        page.ExportDirTree();
        QVERIFY(page.GetOperations()->IsExportPolling());
        QVERIFY(page.GetProgressTip()->isVisible());
        m_api->Service().Edit([&](FakeState &state) {
            for (FakeExport &job : state.Record(FakeApi::kUserId).exports)
                job.pendingPolls = pendingPolls;
        });
        int made = 0;
        while (page.GetOperations()->IsExportPolling() && made < 10) {
            page.GetOperations()->PollExport();
            ++made;
        }
        QCOMPARE(made, polls);
        QCOMPARE(page.GetOperations()->GetExportPolls(), 0);
        if (opened) {
            // The document viewer started and got the exported tree's record.
            QTRY_COMPARE_WITH_TIMEOUT(m_window->calls.size(), 1, kWait);
            QVERIFY(m_window->calls.first().startsWith(QStringLiteral("document ")));
            // The tree file shows in the top folder without a refresh.
            const QString treeFile = m_window->calls.first().section(QLatin1Char(' '), 1, 1);
            QTRY_VERIFY_WITH_TIMEOUT(view->GetItemById(treeFile), kWait);
            const CompanionInfo &info = CompanionInfoOf(CompanionProgram::DocViewer);
            FakeCompanionFiles::Quit(CompanionProgram::DocViewer);
            QTRY_VERIFY_WITH_TIMEOUT(!Requester::GetInstance()->IsAppRunning(
                                         QLatin1String(info.name), QLatin1String(info.appId)),
                                     kWait);
        }
        QCOMPARE(m_window->calls.size(), opened ? 1 : 0);
    }

    void hiddenMode_data()
    {
        QTest::addColumn<QString>("accountKey");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("hiddenAfter");
        QTest::newRow("no key set") << ""
                                    << "" << 0;
        QTest::newRow("a wrong key") << "2468"
                                     << "1357" << 0;
        QTest::newRow("the right key") << "2468"
                                       << "2468" << 1;
    }

    void hiddenMode()
    {
        QFETCH(QString, accountKey);
        QFETCH(QString, typed);
        QFETCH(int, hiddenAfter);
        QVERIFY(m_api->ServeTls({ServiceHosts::Host(ServiceHosts::kPassport)}));
        m_api->Service().Edit(
            [&](FakeState &state) { state.Record(FakeApi::kUserId).securityKey = accountKey; });
        // The folder listings are not what this is about.
        FileSystemUI &page = Page(false);
        Center()->SetHiddenState(accountKey.isEmpty() ? "0" : "1", 0);
        QString noticeText;
        const auto notice = WatchModal<MyMessageBox>([&](MyMessageBox *box) {
            noticeText = LabelTexts(box);
            box->reject();
        });
        const auto verify = WatchModal<SafeVerifyWnd>([&](SafeVerifyWnd *dialog) {
            DialogTest::Child<QLineEdit>(dialog, "oldlineEdit")->setText(typed);
            dialog->accept();
        });
        page.ToggleHiddenMode();
        QString flag;
        int hidden = -1;
        Center()->GetHiddenState(&flag, &hidden);
        QCOMPARE(hidden, hiddenAfter);
        if (accountKey.isEmpty())
            QVERIFY(noticeText.contains(QStringLiteral("您还没有设置安全密钥")));
        if (hiddenAfter == 0)
            return;
        // And off again, without the key.
        page.ToggleHiddenMode();
        Center()->GetHiddenState(&flag, &hidden);
        QCOMPARE(hidden, 0);
    }

    void uploadTargets_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the folder shown") << "folder"
                                          << ""
                                          << "folder";
        QTest::newRow("search results: their scope") << "search"
                                                     << ""
                                                     << "folder";
        QTest::newRow("the root") << "root"
                                  << ""
                                  << "0";
        QTest::newRow("a given target") << "root"
                                        << "4242"
                                        << "4242";
    }

    void uploadTargets()
    {
        QFETCH(QString, where);
        QFETCH(QString, given);
        QFETCH(QString, expected);
        const QString folder = Folder(QStringLiteral("上传"));
        File(QStringLiteral("计划.txt"), folder);
        FileSystemUI &page = Page();
        if (where != QLatin1String("root"))
            QVERIFY(Open(page, folder));
        if (where == QLatin1String("search"))
            page.Search(QStringLiteral("计划"));
        if (expected == QLatin1String("folder"))
            expected = folder;
        const QString file = m_disk.filePath(QStringLiteral("笔记.txt"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("note");
        out.close();
        page.Upload({file, m_disk.path() + QStringLiteral("/")}, given, false);
        const QList<TransferFileInfo> tasks = Uploads();
        QCOMPARE(tasks.size(), 2);
        for (const TransferFileInfo &task : tasks)
            QCOMPARE(task.targetid, expected);
        QCOMPARE(m_window->calls,
                 given.isEmpty() ? QStringList{"notify 0 已成功添加到上传列表"} : QStringList());
    }

    void uploadButtonPicksLocalFiles()
    {
        QTemporaryDir disk;
        const QString file = disk.filePath(QStringLiteral("照片.jpg"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("jpeg");
        out.close();
        Center()->SetLocalRootPath(disk.path() + QLatin1Char('/'));
        FileSystemUI &page = Page();
        const auto pick = WatchModal<CNetPathDlg>([&](CNetPathDlg *picker) {
            CFileView *view = picker->GetPage()->GetCurrentView();
            QTRY_VERIFY(view->GetItemById(file));
            view->SetItemSelected(file, true);
            picker->OnBtnClick();
        });
        QTest::mouseClick(page.GetUploadButton(), Qt::LeftButton);
        const QList<TransferFileInfo> tasks = Uploads();
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first().fileid, file);
        QCOMPARE(tasks.first().targetid, QStringLiteral("0"));
        Center()->SetLocalRootPath(QStringLiteral("root/"));
    }

    // Keys in the upload and move pickers, pressed where the focus is: Ctrl+F
    // opens the find bar of the list or the current column; Return there
    // finds and marks, the next Return ticks the match, the one after
    // confirms it. With nothing ticked Return uploads nothing, while the
    // move picker takes the folder shown.
    void pickerKeys_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        const int list = FolderBrowser::kListMode;
        const int columns = FolderBrowser::kColumnMode;
        QTest::newRow("upload, list: Ctrl+F, Return, Return uploads nothing")
            << true << list << true << QString() << QString();
        QTest::newRow("upload, list: Return with nothing ticked uploads nothing")
            << true << list << false << QString() << QString();
        QTest::newRow("upload, list: found, ticked, uploaded")
            << true << list << true << QStringLiteral("arch") << QStringLiteral("match");
        QTest::newRow("upload, column: Return with nothing ticked uploads nothing")
            << true << columns << false << QString() << QString();
        QTest::newRow("upload, column: found, ticked, uploaded")
            << true << columns << true << QStringLiteral("arch") << QStringLiteral("match");
        QTest::newRow("move, list: Ctrl+F, Return, Return takes the folder shown")
            << false << list << true << QString() << QStringLiteral("shown");
        QTest::newRow("move, list: found, ticked, moved there")
            << false << list << true << QStringLiteral("arch") << QStringLiteral("match");
        QTest::newRow("move, column: Return with nothing ticked takes the folder shown")
            << false << columns << false << QString() << QStringLiteral("shown");
        QTest::newRow("move, column: found, ticked, moved there")
            << false << columns << true << QStringLiteral("arch") << QStringLiteral("match");
    }

    void pickerKeys()
    {
        QFETCH(bool, upload);
        QFETCH(int, mode);
        QFETCH(bool, bar);
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        RunPicker(
            upload, chosen, [&](CNetPathDlg *picker, const QString &shown, const QString &match) {
                RunPickerKeys(picker, mode, bar, typed, shown, match);
            });
    }

    void pickerFindBar_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<int>("mode");
        const int list = FolderBrowser::kListMode;
        const int columns = FolderBrowser::kColumnMode;
        QTest::newRow("upload, list") << true << list;
        QTest::newRow("upload, column") << true << columns;
        QTest::newRow("move, list") << false << list;
        QTest::newRow("move, column") << false << columns;
    }

    void pickerFindBar()
    {
        QFETCH(bool, upload);
        QFETCH(int, mode);
        RunPicker(upload,
                  QStringLiteral("match"),
                  [&](CNetPathDlg *picker, const QString &shown, const QString &match) {
                      RunFindBar(picker, mode, QStringLiteral("arch"), shown, match);
                  });
    }

    void uploadSkipsFilteredNames()
    {
        FileSystemUI &page = Page();
        const QString file = m_disk.filePath(QStringLiteral("thumbs.db"));
        QFile(file).open(QIODevice::WriteOnly);
        const QStringList filter = SettingManager::GetInstance()->GetUploadFilter();
        SettingManager::GetInstance()->SetUploadFilter({QStringLiteral("thumbs.db")});
        page.Upload({file}, QString(), false);
        SettingManager::GetInstance()->SetUploadFilter(filter);
        QVERIFY(Uploads().isEmpty());
        QCOMPARE(m_window->calls, QStringList{"notify 0 文件被过滤，请检查上传过滤规则"});
    }

    void uploadLimits_data()
    {
        QTest::addColumn<int>("paths");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("warning");
        QTest::newRow("over the per-add limit") << 501 << 0 << "一次添加任务不能超过500个";
        QTest::newRow("over the list limit") << 2 << 4999 << "任务列表总数不能超出5000个";
    }

    void uploadLimits()
    {
        QFETCH(int, paths);
        QFETCH(int, listed);
        QFETCH(QString, warning);
        for (int i = 0; i < listed; ++i)
            TransferEngineFixture::SaveTask(TRANSFER_UPLOAD, QStringLiteral("u%1").arg(i), 1);
        FileSystemUI &page = Page();
        QStringList list;
        for (int i = 0; i < paths; ++i)
            list.append(m_disk.filePath(QStringLiteral("f%1.txt").arg(i)));
        page.Upload(list, QString(), false);
        QCOMPARE(Uploads().size(), listed);
        QCOMPARE(m_window->calls, QStringList{"notify 1 " + warning});
    }

    void uploadStopsAtTheTopOfTheTree_data()
    {
        QTest::addColumn<QString>("top");
        QTest::newRow("the file system's root") << "/";
        QTest::newRow("the tree's root") << "root/";
    }

    void uploadStopsAtTheTopOfTheTree()
    {
        QFETCH(QString, top);
        FileSystemUI &page = Page();
        const QString file = m_disk.filePath(QStringLiteral("先.txt"));
        QFile(file).open(QIODevice::WriteOnly);
        page.Upload(
            {file, top + QStringLiteral("home/"), m_disk.filePath("后.txt")}, QString(), false);
        QCOMPARE(Uploads().size(), 1);
        QCOMPARE(ToastText(page), QStringLiteral("请选择正确的路径"));
        QVERIFY(m_window->calls.isEmpty());
    }

    void uploadFromTheShellShowsTheUploadPage()
    {
        FileSystemUI &page = Page();
        const QString folder = m_disk.path() + QStringLiteral("/");
        page.Upload({folder}, QStringLiteral("0"), true);
        const QList<TransferFileInfo> tasks = Uploads();
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(m_window->calls, (QStringList{"notify 0 已成功添加到上传列表", "shortcut 5"}));
    }

    void subtitlePickerIsReused()
    {
        FileSystemUI &page = Page();
        page.SelectSubtitles(QStringLiteral("111"));
        CNetPathWnd *picker = page.GetSubtitlePicker();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->GetPid(), QStringLiteral("111"));
        picker->close();
        QVERIFY(picker->isHidden());
        page.SelectSubtitles(QStringLiteral("222"));
        QCOMPARE(page.GetSubtitlePicker(), picker);
        QVERIFY(picker->isVisible());
        QCOMPARE(page.GetSubtitleVideoId(), QStringLiteral("222"));
    }

    // The picker opens in the middle of the page's window while that shows,
    // otherwise in the middle of the screen that holds the pointer (here the
    // one of 800x600), kept on that screen with its title bar first; each
    // request after a close places it again.
    void subtitlePickerOpensCentred_data()
    {
        QTest::addColumn<bool>("ownerShown");
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("over the shown window")
            << true << QRect(50, 50, 600, 500) << QSize(600, 400) << QPoint(50, 100);
        QTest::newRow("over a window near the top: kept on the screen")
            << true << QRect(150, 0, 600, 200) << QSize(600, 400) << QPoint(150, 0);
        QTest::newRow("window hidden: on the pointer's screen")
            << false << QRect(50, 50, 600, 500) << QSize(600, 400) << QPoint(100, 100);
        QTest::newRow("window hidden, taller than the screen: title bar on it")
            << false << QRect(50, 50, 600, 500) << QSize(800, 700) << QPoint(0, 0);
    }

    void subtitlePickerOpensCentred()
    {
        QFETCH(bool, ownerShown);
        QFETCH(QRect, owner);
        QFETCH(QSize, size);
        QFETCH(QPoint, at);
        FileSystemUI &page = Page(false);
        // The window's frame, two pixels wide here, keeps its middle.
        m_window->setGeometry(owner);
        QScreen *screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->availableGeometry(), QRect(0, 0, 800, 600));
        QCursor::setPos(screen->geometry().center());
        page.SelectSubtitles(QStringLiteral("111"));
        CNetPathWnd *picker = page.GetSubtitlePicker();
        picker->resize(size);
        if (!ownerShown)
            m_window->hide();
        for (const char *video : {"222", "333"}) {
            picker->move(5, 5);
            picker->close();
            page.SelectSubtitles(QString::fromLatin1(video));
            QVERIFY(picker->isVisible());
            QCOMPARE(picker->frameGeometry(), QRect(at, size));
        }
    }

    void chosenSubtitleIsCopiedQuietly_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("copied") << true << QStringList{"subtitle KEY___srt"};
        QTest::newRow("copy failed") << false << QStringList();
    }

    void chosenSubtitleIsCopiedQuietly()
    {
        QFETCH(bool, targetExists);
        QFETCH(QStringList, calls);
        const QString subtitles = Folder(QStringLiteral("字幕"));
        const QString file = File(QStringLiteral("电影.srt"), subtitles);
        const QString video
            = targetExists ? Folder(QStringLiteral("电影")) : QStringLiteral("98765");
        FileSystemUI &page = Page();
        page.SelectSubtitles(video);
        emit page.GetSubtitlePicker()->selSubtitles(file, subtitles, video, "KEY___srt");
        QCOMPARE(m_window->calls, calls);
        if (targetExists)
            QCOMPARE(DriveNames(video), QStringList{"电影.srt"});
        QCOMPARE(ToastText(page), QString());
    }
};

VYN_TEST_MAIN(TestFilesPageCommands)
#include "tst_filespagecommands.moc"
