#include "client/api/CRequestHttps.h"
#include "client/api/Requester.h"
#include "client/browser/CFileItem.h"
#include "client/browser/CloudFolderSource.h"
#include "client/browser/LabelReplaceWnd.h"
#include "client/browser/LableEditWnd.h"
#include "client/core/SettingManager.h"
#include "client/records/CNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/LabelInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/UserInfo.h"
#include "client/transfer/CTransferQueue.h"
#include "client/transferui/ConfirmDownloadDialog.h"
#include "client/widgets/CEdit.h"
#include "client/widgets/CFileLable.h"
#include "client/widgets/CTextLabel.h"
#include "common/ServiceHosts.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FileViewFixture.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"

#include <QDateTime>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace FileViewFixture;

namespace {
using Notice = QPair<QString, int>;
const QSize kViewSize(600, 440);
const QByteArray kDelete = "/pc/rb/delete";

QList<TransferFileInfo> Downloads()
{
    QList<TransferFileInfo> tasks;
    Center()->GetAllTasks(false, &tasks);
    return tasks;
}

QStringList DownloadedIds()
{
    QStringList ids;
    for (const TransferFileInfo &task : Downloads())
        ids.append(task.fileid);
    ids.sort();
    return ids;
}

void SetVip(bool vip)
{
    UserInfo user;
    Center()->GetUserInfo(&user);
    user.vipMark = vip ? 1 : 0;
    user.vipExpire = vip ? QDateTime::currentSecsSinceEpoch() + 86400 : 0;
    Center()->SetUserInfo(user, false, true);
}

void AnswerBox(bool confirm, QString *text = nullptr, QString *tip = nullptr)
{
    DialogTest::WhenModal<MyMessageBox>([=](MyMessageBox *box) {
        if (text)
            *text = DialogTest::Child<QLabel>(box, "textLabel")->text();
        if (tip)
            *tip = DialogTest::Child<QLabel>(box, "tipLabel")->text();
        if (confirm)
            box->onConfirm();
        else
            box->onCancel();
    });
}
} // namespace

class TestFileViewOperations : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    QTemporaryDir m_downloads;
    CloudFolderSource m_source;
    std::unique_ptr<CFileView> m_view;
    QList<Notice> m_notices;

    CFileView &View(const QString &cid)
    {
        m_view = std::make_unique<CFileView>(nullptr, 40, 40, &m_source);
        m_view->SetViewMode(0, 40, 40);
        m_view->resize(kViewSize);
        m_view->UpdateLayout();
        m_view->show();
        connect(m_view.get(),
                QOverload<QString, int>::of(&CFileView::notifyMessage),
                this,
                [this](QString msg, int type) {
                    m_notices.append({msg, type});
                });
        m_view->SetNavPosition(cid, 0, false, QString(), QString(), 0);
        return *m_view;
    }

    QString Folder(const QString &name, const QStringList &children)
    {
        const qint64 id = m_api->AddFolder(name);
        for (const QString &child : children) {
            if (child.endsWith(QLatin1Char('/')))
                m_api->AddFolder(child.chopped(1), id);
            else
                m_api->AddFile(child, "x", id);
        }
        return QString::number(id);
    }

    // Names of the folder on the service now.
    QStringList ServiceNames(const QString &cid)
    {
        QStringList names;
        m_api->Service().Edit([&](FakeState &state) {
            for (const FakeEntry &entry : state.Children(FakeApi::kUserId, cid.toLongLong()))
                names.append(entry.name);
        });
        names.sort();
        return names;
    }

    QVariant EntryField(const QString &id, const QString &field)
    {
        return m_api->Service().Edit([&](FakeState &state) {
            const FakeEntry *entry = state.Entry(id.toLongLong());
            return entry ? entry->fields.value(field) : QVariant(QStringLiteral("<gone>"));
        });
    }

    QString EntryName(const QString &id)
    {
        return m_api->Service().Edit([&](FakeState &state) {
            const FakeEntry *entry = state.Entry(id.toLongLong());
            return entry ? entry->name : QStringLiteral("<gone>");
        });
    }

    qint64 LabelId(const QString &name)
    {
        return m_api->Service().Edit([&](FakeState &state) {
            for (const FakeLabel &label : state.Record(FakeApi::kUserId).labels) {
                if (label.name == name)
                    return label.id;
            }
            return qint64(0);
        });
    }

    // The account's labels as the main window keeps them for the editor.
    void LoadLabelList()
    {
        QList<LabelInfo> all;
        QVERIFY(Requester::GetInstance()->GetLabelList(&all));
        Center()->SetLabelList(all);
    }

    void Select(CFileView &view, const QStringList &names)
    {
        view.ClearSelection();
        for (const QString &name : names)
            view.SetItemSelected(IdOf(view, name), true);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_downloads.isValid());
        TransferEngineFixture::LoadStores();
        SettingManager::GetInstance()->SetDownloadPath(m_downloads.path());
    }

    void init()
    {
        // Each test gets a drive of its own, and no fixed reply outlives it.
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        Center()->ClearDirNodes();
        Center()->SetFileListRequest(QStringLiteral("0"), 0, QString(), QString(), 0, 0);
        SettingManager::GetInstance()->SetConfirmBeforeDownload(false);
        // Tasks stay queued: the tests look at what was added, not at transfers.
        TransferEngineFixture::ResetQueues();
        TransferEngineFixture::Queue(TRANSFER_DOWNLOAD)->Pause();
        m_notices.clear();
        SetVip(false);
    }

    void cleanup()
    {
        m_view.reset();
        TransferEngineFixture::ResetQueues();
        QStringList ids;
        for (const TransferFileInfo &task : Downloads())
            ids.append(task.taskid);
        Center()->RemoveTasksFromDB(false, ids, false);
        m_api.reset();
    }

    void deleteConfirmsWithTheRecycleBinTip_data()
    {
        QTest::addColumn<bool>("vip");
        QTest::addColumn<QString>("tip");
        QTest::newRow("VIP: 30 days")
            << true << "删除的文件可在30天内从回收站还原，回收站不占云空间哦。";
        QTest::newRow("no VIP: 15 days")
            << false << "删除的文件可在15天内从回收站还原，回收站不占云空间哦。";
    }

    void deleteConfirmsWithTheRecycleBinTip()
    {
        QFETCH(bool, vip);
        QFETCH(QString, tip);
        SetVip(vip);
        const QString cid = Folder("资料", {"a.txt"});
        QVERIFY(Deliver(cid));
        CFileView &view = View(cid);
        Select(view, {"a.txt"});
        QString shownText;
        QString shownTip;
        AnswerBox(false, &shownText, &shownTip);
        view.DeleteSelected();
        QCOMPARE(shownText, QStringLiteral("确认要删除选中的文件到回收站？"));
        QCOMPARE(shownTip, tip);
        QVERIFY(m_api->RequestsTo("POST", kDelete).isEmpty());
        QCOMPARE(ShownNames(view), QStringList{"a.txt"});
    }

    void deleteDropsTheItems_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("scrolled");
        QTest::addColumn<bool>("reset");
        QTest::newRow("fits on one screen: reloaded from the top") << 5 << 0 << true;
        QTest::newRow("longer: the position stays") << 60 << 20 << false;
    }

    void deleteDropsTheItems()
    {
        QFETCH(int, count);
        QFETCH(int, scrolled);
        QFETCH(bool, reset);
        QStringList names;
        for (int i = 0; i < count; ++i)
            names.append(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        const QString cid = Folder("资料", names);
        QVERIFY(Deliver(cid));
        Center()->SetFileListRequest(QStringLiteral("0"), 0, QString(), QString(), 0, 0);
        CFileView &view = View(cid);
        ScrollBar(view)->setValue(scrolled);
        Select(view, {"f01.txt", "f02.txt"});
        const QStringList ids = view.GetSelectedIds();
        QSignalSpy deleted(&view, &CFileView::deleteFinished);
        AnswerBox(true);
        view.DeleteSelected();
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.first().first().toStringList(), ids);
        QVERIFY(m_notices.contains(Notice("删除成功", 3)));
        QVERIFY(!ShownNames(view).contains("f01.txt"));
        QCOMPARE(ShownNames(view).size(), count - 2);
        QVERIFY(view.GetSelectedIds().isEmpty());
        QVERIFY(!ServiceNames(cid).contains("f02.txt"));
        QVERIFY(!Center()->IsDirNodeExist(cid));
        QCOMPARE(ScrollBar(view)->value(), scrolled);
        QCOMPARE(view.IsLoadTimerRunningForTest(), reset);
        if (!reset)
            return;
        QCOMPARE(ModelRequest().cid, cid);
        m_api->AddFile(QStringLiteral("new.txt"), "n", cid.toLongLong());
        QVERIFY(DeliverAsked());
        QTRY_VERIFY_WITH_TIMEOUT(ShownNames(view).contains("new.txt"), 5000);
    }

    void deleteRefused_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the service's text")
            << Json("{'state':false,'error':'文件正在使用'}") << "文件正在使用";
        QTest::newRow("no text") << Json("{'state':false}") << "删除失败";
    }

    void deleteRefused()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        const QString cid = Folder("资料", {"a.txt", "b.txt"});
        QVERIFY(Deliver(cid));
        CFileView &view = View(cid);
        Select(view, {"a.txt"});
        m_api->Answer("POST", kDelete, reply);
        QSignalSpy deleted(&view, &CFileView::deleteFinished);
        AnswerBox(true);
        view.DeleteSelected();
        QCOMPARE(m_notices, QList<Notice>{Notice(shown, 2)});
        QCOMPARE(deleted.count(), 0);
        QCOMPARE(ShownNames(view), (QStringList{"a.txt", "b.txt"}));
    }

    void rename_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        QTest::newRow("255 characters are sent") << 255 << true;
        QTest::newRow("256 are refused here") << 256 << false;
    }

    void rename()
    {
        QFETCH(int, length);
        QFETCH(bool, sent);
        const QString cid = Folder("资料", {"旧名.txt"});
        QVERIFY(Deliver(cid));
        CFileView &view = View(cid);
        Select(view, {"旧名.txt"});
        const QString id = view.GetSelectedIds().first();
        view.RenameSelected();
        auto *row = qobject_cast<CFileItem *>(view.GetItemById(id));
        CEdit *editor = row->GetName()->GetEditor();
        QTRY_VERIFY(editor->isVisible());
        // The editor holds the name without its extension, which comes back on Return.
        QCOMPARE(editor->text(), QStringLiteral("旧名"));
        const QString name = QString(length - 4, QChar(0x6587)) + QStringLiteral(".txt");
        editor->setText(name.chopped(4));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(m_api->RequestsTo("POST", "/pc/ufile/update").size(), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(EntryName(id), name);
            QCOMPARE(ShownNames(view), QStringList{name});
            QVERIFY(m_notices.contains(Notice("重命名成功", 3)));
            return;
        }
        QCOMPARE(EntryName(id), QStringLiteral("旧名.txt"));
        QCOMPARE(row->GetName()->GetFullText(), QStringLiteral("旧名.txt"));
        QCOMPARE(m_notices, QList<Notice>{Notice("不能超过255个字符长度!", 2)});
    }

    void newFolder_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("created") << false;
        QTest::newRow("refused: the placeholder goes") << true;
    }

    void newFolder()
    {
        QFETCH(bool, refused);
        const QString cid = Folder("资料", {"a.txt"});
        QVERIFY(Deliver(cid));
        CFileView &view = View(cid);
        if (refused)
            m_api->Answer("POST", "/pc/folder/update", Json("{'state':false}"));
        view.NewFolder();
        const QString placeholder = IdOf(view, QStringLiteral("新建文件夹"));
        QVERIFY(placeholder.startsWith(QLatin1Char('{')));
        auto *row = qobject_cast<CFileItem *>(view.GetItemById(placeholder));
        CEdit *editor = row->GetName()->GetEditor();
        QTRY_VERIFY(editor->isVisible());
        QSignalSpy finished(&view, &CFileView::newFolderFinished);
        editor->setText(QStringLiteral("项目资料"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        if (refused) {
            QCOMPARE(ShownNames(view), QStringList{"a.txt"});
            QCOMPARE(m_notices, QList<Notice>{Notice("网络异常，新建失败", 2)});
            QCOMPARE(ServiceNames(cid), QStringList{"a.txt"});
            return;
        }
        QCOMPARE(ShownNames(view), (QStringList{"a.txt", "项目资料"}));
        const QString created = IdOf(view, QStringLiteral("项目资料"));
        QVERIFY(!created.contains(QLatin1Char('{')));
        QCOMPARE(EntryName(created), QStringLiteral("项目资料"));
        QVERIFY(m_notices.contains(Notice("创建成功", 3)));
    }

    void downloadAddsTasks()
    {
        const QString cid = Folder("资料", {"报告.docx", "照片.jpg"});
        QVERIFY(Deliver(cid));
        CFileView &view = View(cid);
        Select(view, {"报告.docx"});
        view.DownloadSelected();
        QCOMPARE(DownloadedIds(), view.GetSelectedIds());
        QCOMPARE(Downloads().first().parentid, cid);
        QCOMPARE(Downloads().first().name, QStringLiteral("报告.docx"));
        QCOMPARE(m_notices, QList<Notice>{Notice("已添加该下载任务", 0)});
    }

    void downloadAsksWhenTheSettingSaysSo()
    {
        const QString cid = Folder("资料", {"报告.docx", "照片.jpg"});
        QVERIFY(Deliver(cid));
        CFileView &view = View(cid);
        SettingManager::GetInstance()->SetConfirmBeforeDownload(true);
        Select(view, {"报告.docx", "照片.jpg"});
        DialogTest::WhenModal<ConfirmDownloadDialog>([](ConfirmDownloadDialog *dialog) {
            QCOMPARE(DialogTest::Child<QLineEdit>(dialog, "editName")->text(),
                     QStringLiteral("报告.docx等2个任务"));
            dialog->reject();
        });
        view.DownloadSelected();
        QVERIFY(Downloads().isEmpty());
        QVERIFY(m_notices.isEmpty());
    }

    void downloadLimits_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("queued");
        QTest::addColumn<QString>("message");
        QTest::newRow("over the per-add limit") << 501 << 0 << "一次添加任务不能超过500个";
        QTest::newRow("at the per-add limit") << 500 << 0 << "已添加该下载任务";
        QTest::newRow("over the batch limit") << 2 << 4999 << "任务列表总数不能超出5000个";
    }

    void downloadLimits()
    {
        QFETCH(int, selected);
        QFETCH(int, queued);
        QFETCH(QString, message);
        for (int i = 0; i < queued; ++i)
            TransferEngineFixture::SaveTask(TRANSFER_DOWNLOAD, QStringLiteral("q%1").arg(i), 1);
        LocalFolder folder(QStringLiteral("901"));
        for (int i = 0; i < selected; ++i)
            folder.AddFile(QStringLiteral("%1").arg(5000 + i), QStringLiteral("f%1.txt").arg(i));
        folder.Put();
        CFileView &view = View(QStringLiteral("901"));
        view.SelectAll(true, true);
        view.DownloadSelected();
        const bool refused = message != QStringLiteral("已添加该下载任务");
        QCOMPARE(m_notices, QList<Notice>{Notice(message, refused ? 1 : 0)});
        QCOMPARE(Downloads().size(), queued + (refused ? 0 : selected));
    }

    void downloadSkipsReviewAndUsesRealParents()
    {
        LocalFolder folder(QString::fromLatin1(SearchFolderId));
        folder.AddFile(QStringLiteral("11"), QStringLiteral("审核中.mp4"))->SetIc(2);
        CNode *found = folder.AddFile(QStringLiteral("12"), QStringLiteral("结果.txt"));
        found->SetRealParentId(QStringLiteral("42"));
        folder.Put();
        CFileView &view = View(QString::fromLatin1(SearchFolderId));
        view.SelectAll(true, true);
        view.DownloadSelected();
        QCOMPARE(DownloadedIds(), QStringList{"12"});
        QCOMPARE(Downloads().first().parentid, QStringLiteral("42"));
        QCOMPARE(m_notices, QList<Notice>{Notice("已添加该下载任务", 0)});
    }

    void downloadOfItemsUnderReviewOnlyStillTells()
    {
        LocalFolder folder(QStringLiteral("902"));
        folder.AddFile(QStringLiteral("21"), QStringLiteral("a.mp4"))->SetIc(1);
        folder.AddFile(QStringLiteral("22"), QStringLiteral("b.mp4"))->SetIc(2);
        folder.Put();
        CFileView &view = View(QStringLiteral("902"));
        view.SelectAll(true, true);
        view.DownloadSelected();
        QVERIFY(Downloads().isEmpty());
        QCOMPARE(m_notices, QList<Notice>{Notice("已添加该下载任务", 0)});
    }

    void unstarInTheStarredList()
    {
        const qint64 a = m_api->AddFile("a.txt", "a", 0, {{"ism", "1"}});
        const qint64 b = m_api->AddFile("b.txt", "b", 0, {{"ism", "1"}});
        FileListRequest request;
        request.cid = QString::fromLatin1(FilterFolderId);
        request.filterType = StarredFilterType;
        QVERIFY(Deliver(request));
        Center()->SetFileListRequest(request.cid, 0, QString(), QString(), StarredFilterType, 0);
        CFileView &view = View(request.cid);
        QCOMPARE(ShownNames(view), (QStringList{"a.txt", "b.txt"}));
        Select(view, {"a.txt"});
        view.StarSelected(0);
        QCOMPARE(ShownNames(view), QStringList{"b.txt"});
        QCOMPARE(EntryField(QString::number(a), "ism").toString(), QStringLiteral("0"));
        QCOMPARE(EntryField(QString::number(b), "ism").toString(), QStringLiteral("1"));
        QCOMPARE(m_notices, QList<Notice>{Notice("文件取消星标成功", 3)});
    }

    void starInAFolderMarksTheRow()
    {
        const QString cid = Folder("资料", {"a.txt"});
        QVERIFY(Deliver(cid));
        CFileView &view = View(cid);
        Select(view, {"a.txt"});
        view.StarSelected(1);
        QCOMPARE(ShownNames(view), QStringList{"a.txt"});
        QVERIFY(view.IsSelectedAllMarked());
        QCOMPARE(EntryField(IdOf(view, "a.txt"), "ism").toString(), QStringLiteral("1"));
        QCOMPARE(m_notices, QList<Notice>{Notice("文件星标成功", 3)});
    }

    void hideAsksFirst_data()
    {
        QTest::addColumn<int>("hide");
        QTest::addColumn<int>("hiddenShown");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("question");
        QTest::newRow("hide, cancelled") << 1 << 0 << false << "确认要加密隐藏吗？";
        QTest::newRow("hide, hidden items not shown: the row goes")
            << 1 << 0 << true << "确认要加密隐藏吗？";
        QTest::newRow("hide, hidden items shown: the row stays")
            << 1 << 1 << true << "确认要加密隐藏吗？";
        QTest::newRow("show again") << 0 << 1 << true << "确认要取消加密吗？";
    }

    void hideAsksFirst()
    {
        QFETCH(int, hide);
        QFETCH(int, hiddenShown);
        QFETCH(bool, confirm);
        QFETCH(QString, question);
        Center()->SetHiddenState(QString(), hiddenShown);
        const QString cid = Folder("资料", {"a.txt", "b.txt"});
        QVERIFY(Deliver(cid));
        CFileView &view = View(cid);
        Select(view, {"a.txt"});
        const QString id = IdOf(view, "a.txt");
        QString asked;
        AnswerBox(confirm, &asked);
        view.HideSelected(hide);
        QCOMPARE(asked, question);
        const QList<FakeRequest> sent = m_api->RequestsTo("POST", "/pc/ufile/hiddenfiles");
        QCOMPARE(sent.size(), confirm ? 1 : 0);
        if (!confirm) {
            QVERIFY(m_notices.isEmpty());
            return;
        }
        QCOMPARE(m_notices.first(), Notice(hide ? "文件加密隐藏成功" : "文件取消加密成功", 3));
        QCOMPARE(ShownNames(view).contains("a.txt"), hiddenShown == 1);
        CNode *row = nullptr;
        view.GetFolder().GetChildById(id, &row);
        if (row)
            QCOMPARE(row->GetPrivate(), hide);
    }

    void labelsOfOneItemComeOffEntirely()
    {
        const qint64 work = LabelId(QStringLiteral("工作"));
        QVERIFY(work != 0);
        const qint64 parent = m_api->AddFolder("资料");
        const qint64 file = m_api->AddFile("a.txt", "a", parent, {{"labels", QVariantList{work}}});
        const QString cid = QString::number(parent);
        QVERIFY(Deliver(cid));
        LoadLabelList();
        // A file's own labels go to the service over HTTPS.
        QVERIFY(m_api->ServeTls({ServiceHosts::Host(ServiceHosts::kApi)}));
        CFileView &view = View(cid);
        Select(view, {"a.txt"});
        QStringList preloaded;
        DialogTest::WhenModal<LableEditWnd>([&preloaded](LableEditWnd *editor) {
            for (CFileLable *chip : editor->GetChosenChips())
                preloaded.append(chip->GetName());
            while (!editor->GetChosenChips().isEmpty())
                editor->onCloseLabel(editor->GetChosenChips().first());
            editor->on_confirm_clicked();
        });
        view.LabelSelected(0);
        QCOMPARE(preloaded, QStringList{"工作"});
        QVERIFY(EntryField(QString::number(file), "labels").toList().isEmpty());
        QCOMPARE(m_notices, QList<Notice>{Notice("设置标签成功", 3)});
        // The refresh timer reads the folder again.
        QVERIFY(view.IsRefreshTimerRunningForTest());
        QTRY_VERIFY_WITH_TIMEOUT(!view.IsRefreshTimerRunningForTest(), 5000);
        QCOMPARE(ModelRequest().cid, cid);
        QVERIFY(!Center()->IsDirNodeExist(cid));
    }

    void labelsOfSeveralItemsGoInABatch()
    {
        const qint64 personal = LabelId(QStringLiteral("个人"));
        const QString cid = Folder("资料", {"a.txt", "b.txt"});
        QVERIFY(Deliver(cid));
        LoadLabelList();
        CFileView &view = View(cid);
        Select(view, {"a.txt", "b.txt"});
        DialogTest::WhenModal<LableEditWnd>([](LableEditWnd *editor) {
            for (CFileLable *chip : editor->GetAllLabelChips()) {
                if (chip->GetName() == QStringLiteral("个人"))
                    editor->onClicked(chip->GetName(), chip->GetType(), chip->GetData().toString());
            }
            editor->on_confirm_clicked();
        });
        view.LabelSelected(0);
        QCOMPARE(m_api->RequestsTo("POST", "/pc/ufile/batch_label").size(), 1);
        QVERIFY(m_api->RequestsTo("POST", "/pc/ufile/update").isEmpty());
        for (const QString name : {"a.txt", "b.txt"})
            QCOMPARE(EntryField(IdOf(view, name), "labels").toList(), QVariantList{personal});
        QCOMPARE(m_notices, QList<Notice>{Notice("设置标签成功", 3)});
    }

    void labelRefusalIsReported()
    {
        const QString cid = Folder("资料", {"a.txt", "b.txt"});
        QVERIFY(Deliver(cid));
        LoadLabelList();
        CFileView &view = View(cid);
        Select(view, {"a.txt", "b.txt"});
        m_api->Answer("POST", "/pc/ufile/batch_label", Json("{'state':false}"));
        DialogTest::WhenModal<LableEditWnd>([](LableEditWnd *editor) {
            CFileLable *chip = editor->GetAllLabelChips().first();
            editor->onClicked(chip->GetName(), chip->GetType(), chip->GetData().toString());
            editor->on_confirm_clicked();
        });
        view.LabelSelected(0);
        QCOMPARE(m_notices, QList<Notice>{Notice("网络异常", 1)});
        QVERIFY(!view.IsRefreshTimerRunningForTest());
    }

    void shareSendsTheIdsCommaTerminated()
    {
        LocalFolder folder(QStringLiteral("903"));
        for (const QString id : {"a", "b", "c"})
            folder.AddFile(id, id + QStringLiteral(".txt"));
        folder.Put();
        CFileView &view = View(QStringLiteral("903"));
        view.SelectAll(true, true);
        QString error;
        QCOMPARE(view.SendShare(&error), 0);
        const QList<FakeRequest> sent = m_api->RequestsTo("POST", "/pc/share/send");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("file_ids"), QStringLiteral("a,b,c,"));
        QCOMPARE(sent.first().form.value("ignore_warn"), QStringLiteral("0"));
        QCOMPARE(sent.first().form.value("user_id"), QString::number(FakeApi::kUserId));
        QCOMPARE(error, QStringLiteral("文件不存在"));
    }

    void shareWarnings_data()
    {
        QTest::addColumn<int>("warning");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("error");
        QTest::newRow("no warning") << 0 << 0 << "";
        QTest::newRow("4100014") << 4100014 << 1 << "文件含违规内容，不能分享";
        QTest::newRow("4100016") << 4100016 << 1 << "文件正在审核中，暂不能分享";
        QTest::newRow("4100005") << 4100005 << 1 << "分享的文件个数超出限制";
        QTest::newRow("another number: state false only") << 4100001 << 0 << "暂不能分享该文件";
    }

    void shareWarnings()
    {
        QFETCH(int, warning);
        QFETCH(int, result);
        QFETCH(QString, error);
        const qint64 parent = m_api->AddFolder("资料");
        m_api->AddFile("a.txt", "a", parent);
        m_api->AddFile("b.txt", "b", parent, {{"share_errno", warning}});
        const QString cid = QString::number(parent);
        QVERIFY(Deliver(cid));
        CFileView &view = View(cid);
        Select(view, {"a.txt", "b.txt"});
        QString text;
        QCOMPARE(view.SendShare(&text), result);
        QCOMPARE(text, error);
    }

    void shareWithoutSelectionOrAnswer()
    {
        const QString cid = Folder("资料", {"a.txt"});
        QVERIFY(Deliver(cid));
        CFileView &view = View(cid);
        QString error;
        QCOMPARE(view.SendShare(&error), -1);
        QVERIFY(m_api->RequestsTo("POST", "/pc/share/send").isEmpty());
        Select(view, {"a.txt"});
        m_api->Answer("POST", "/pc/share/send", "not json");
        QCOMPARE(view.SendShare(&error), 0);
        QVERIFY(!error.isEmpty());
        CRequestHttps::SetTimeoutMs(300);
        m_api->Service().SetFault("POST", "webapi", "/pc/share/send", FakeFault::Hanging());
        QCOMPARE(view.SendShare(&error), 0);
        QCOMPARE(error, QStringLiteral("网络异常，请刷新重试"));
        CRequestHttps::SetTimeoutMs(30000);
    }

    void companionDownloadsCachedAndUncachedIds()
    {
        const qint64 parent = m_api->AddFolder("资料");
        const qint64 cached = m_api->AddFile("cached.txt", "a", parent);
        const QString cid = QString::number(parent);
        QVERIFY(Deliver(cid));
        const qint64 later = m_api->AddFile("later.txt", "b", parent);
        CFileView &view = View(cid);
        view.OperateFiles(1, cid, QStringLiteral("%1,%2,").arg(cached).arg(later));
        QCOMPARE(DownloadedIds(), (QStringList{QString::number(cached), QString::number(later)}));
        QStringList names;
        for (const TransferFileInfo &task : Downloads())
            names.append(task.name);
        names.sort();
        QCOMPARE(names, (QStringList{"cached.txt", "later.txt"}));
        QCOMPARE(m_notices,
                 (QList<Notice>{Notice("已添加该下载任务", 0), Notice("已添加该下载任务", 0)}));
        QCOMPARE(m_api->RequestsTo("GET", "/pc/category/get").size(), 1);
    }

    void companionDeletesFromTheShownFolder()
    {
        const QString cid = Folder("资料", {"a.txt", "b.txt", "c.txt"});
        QVERIFY(Deliver(cid));
        Center()->SetFileListRequest(QStringLiteral("0"), 0, QString(), QString(), 0, 0);
        CFileView &view = View(cid);
        const QString ids
            = IdOf(view, "a.txt") + QLatin1Char(',') + IdOf(view, "b.txt") + QLatin1Char(',');
        view.OperateFiles(2, cid, ids);
        QCOMPARE(ShownNames(view), QStringList{"c.txt"});
        QCOMPARE(ServiceNames(cid), QStringList{"c.txt"});
        QVERIFY(!Center()->IsDirNodeExist(cid));
        QVERIFY(m_notices.isEmpty());
    }

    void removeSelectedAfterAMove()
    {
        const QString cid = Folder("资料", {"a.txt", "b.txt"});
        QVERIFY(Deliver(cid));
        CFileView &view = View(cid);
        Select(view, {"a.txt"});
        m_api->Service().ClearRequests();
        view.RemoveSelected();
        QCOMPARE(ShownNames(view), QStringList{"b.txt"});
        QVERIFY(view.GetSelectedIds().isEmpty());
        QVERIFY(m_api->Service().Requests().isEmpty());
    }
};

VYN_TEST_MAIN(TestFileViewOperations)
#include "tst_fileviewoperations.moc"
