#pragma once

#include "RecordingWindow.h"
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
#include <QtTest>

#include <functional>
#include <memory>

// What the files page command suites share: the page in a window that
// records what the page asks of it, against the fake service, with the
// transfer engine's stores loaded and the upload queue paused.
namespace FilesPageCommands {
using namespace FileViewFixture;
using namespace FilesPageFixture;

constexpr int kWait = 20000;

inline QString ToastText(FileSystemUI &page)
{
    for (QLabel *label : page.GetBrowser()
                             ->findChild<CTipWindow *>(QStringLiteral("toast"))
                             ->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            return label->text();
    }
    return QString();
}

inline QStringList EntryTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->text());
    return texts;
}

inline QString LabelTexts(QWidget *widget)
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

inline QList<TransferFileInfo> Uploads()
{
    QList<TransferFileInfo> tasks;
    Center()->GetAllTasks(true, &tasks);
    return tasks;
}

class Suite : public QObject
{
    Q_OBJECT

protected:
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
        } else if (target.isEmpty()) {
            QCOMPARE(DriveNames(source), QStringList{QStringLiteral("旧.txt")});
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

    // Escape after a find, whose Return took the focus off the bar (or with
    // the focus back in the list): the bar closes and the picker stays; the
    // next Escape closes the picker.
    static void RunEscapeAfterFind(
        CNetPathDlg *picker, int mode, bool listFocus, const QString &shown, const QString &match)
    {
        CFileView *view = nullptr;
        FocusPickerList(picker, mode, shown, match, &view);
        if (QTest::currentTestFailed())
            return;
        CFindWnd *bar = view->GetFindWnd();
        auto *edit = bar->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        Press(picker, Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, QStringLiteral("arch"));
        Press(picker, Qt::Key_Return);
        QCOMPARE(view->MarkedMatchId(), match);
        QVERIFY(!edit->hasFocus());
        if (listFocus) {
            auto *list = view->findChild<QListWidget *>();
            list->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), list);
        }
        Press(picker, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(picker->isVisible());
        QCOMPARE(view->MarkedMatchId(), QString());
        Press(picker, Qt::Key_Escape);
        QVERIFY(!picker->isVisible());
        QCOMPARE(picker->result(), int(QDialog::Rejected));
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
};
} // namespace FilesPageCommands
