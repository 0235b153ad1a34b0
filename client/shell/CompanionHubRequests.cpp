// What the viewers ask of the main client: the requests on their channels,
// the downloads the document viewer asks for and the video it asks to play.
#include "CompanionHub.h"
#include "client/api/LocalNames.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/LogoutInfo.h"
#include "client/records/TransferCodes.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/TaskDirector.h"
#include "client/widgets/DesktopLinks.h"
#include "common/AppIds.h"
#include "common/CompanionRecords.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <memory>

namespace {
// Parts the text of a web download task into name and size; AddSubAppTasks reads it.
const QString kUrlSeparator = QStringLiteral("!@@@!");

// The folder part and the name of a path the viewer gives relative to the
// download folder. False for a path that could leave it: an absolute path, a
// drive, or a ".." part.
bool SplitRelativePath(const QString &text, QStringList *folders, QString *name)
{
    // A colon is refused anywhere in the text, not just after a drive letter.
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('\\'))
        || text.contains(QLatin1Char(':')))
        return false;
    QStringList parts = text.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        // Refused wherever it stands, so "a/../b.txt" fails although it would end up inside the
        // folder.
        if (part == QLatin1String(".."))
            return false;
    }
    *name = parts.takeLast();
    // A text that ends in "/" names a folder and no file, and is refused.
    if (name->isEmpty())
        return false;
    CUtility::ValidFileName(0, name);
    folders->clear();
    // Empty and "." parts are skipped: "a//./b/c.txt" gives the folders "a" and "b" and the name
    // "c.txt". Each part is copied because ValidFileName works on the string it is given.
    for (QString part : parts) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        CUtility::ValidFileName(0, &part);
        folders->append(part);
    }
    return true;
}

bool IsWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
} // namespace

void CompanionHub::onReadyRead(QByteArray ba, QString appId)
{
    Infor trace(LOG_DEBUG, "MainWindow::onReadyRead");
    // The message client's channel carries JSON, the other four carry SubAppInfo records, so the
    // channel id also picks the decoder.
    if (appId == QLatin1String(AppIds::kSupport))
        HandleServieData(ba);
    else
        SubAppToMain(ba, appId);
}

void CompanionHub::SubAppToMain(QByteArray ba, QString sender)
{
    SubAppInfo record;
    // A record that cannot be decoded is dropped without an answer, as is an unknown command
    // below.
    if (!SubAppInfo::Decode(ba, &record))
        return;
    // Trust rests on the channel the record came on, not on what it says.
    const bool fromDocViewer = sender == QLatin1String(AppIds::kDocViewer);
    switch (record.command) {
    case CMD_DOWNLOAD:
        // The document viewer's record holds its own task list; from the other viewers textA is
        // the parent folder and textB the file ids, which leave as a signal.
        if (fromDocViewer)
            AddSubAppTasks(&record, true);
        else
            emit operateFiles(1, record.textA, record.textB);
        break;
    case CMD_REMOVE:
        emit operateFiles(2, record.textA, record.textB);
        break;
    case CMD_ACTIVATE:
        emit activateRequested();
        break;
    case CMD_READ_COMPLETED:
        // The sender's channel id goes along so that the next list chunk returns to the viewer
        // that read this one; the hub's constructor connects the signal to onProcessReadCompleted.
        emit processReadCompleted(sender, record.textA);
        break;
    case CMD_USER_ABNORMAL:
        DataCenter::GetInstance()->SetAbnormalInfo(true, record.textB);
        break;
    case CMD_LOGOUT: {
        LogoutInfo logout;
        DataCenter::GetInstance()->GetLogoutInfo(&logout);
        // The reason stored first is kept: a further report, perhaps from another viewer, does not
        // overwrite it.
        if (!logout.logout)
            DataCenter::GetInstance()->SetLogoutInfo(true, record.textB);
        break;
    }
    case CMD_UPLOAD_FILES:
        RequestUpload(record);
        break;
    case CMD_SELECT_SUBTITLE:
        emit subtitlesRequested(record.textA);
        break;
    case CMD_PLAY:
        // From any other viewer the command is ignored.
        if (fromDocViewer)
            PlayByPickCode(&record);
        break;
    case CMD_UPLOAD_TO_FOLDER:
        if (fromDocViewer) {
            emit activateRequested();
            UploadToFolder(record.textB);
        }
        break;
    case CMD_DOWNLOAD_URL:
        if (fromDocViewer)
            AddSubAppTasks(&record, false);
        break;
    case CMD_OPEN_URL:
        if (!record.textB.isEmpty())
            OpenUrl(record.textB, QString());
        break;
    default:
        break;
    }
}

// A file and a folder: uploaded and watched. Otherwise what is given is kept
// for the upload the user starts from the files page.
void CompanionHub::RequestUpload(const SubAppInfo &record)
{
    if (!record.textB.isEmpty() && !record.textA.isEmpty()) {
        emit selectedPath({record.textB}, record.textA, false);
        WatchCompanionUpload(record.textB, record.textA);
        return;
    }
    // No watch is started here, because no upload has been requested yet.
    m_companionUploadPath = record.textB;
    m_companionUploadFolder = record.textA;
}

void CompanionHub::UploadToFolder(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    const QJsonValue cid = document.object().value(QStringLiteral("cid"));
    // Only a string counts as a folder id: {"cid":"42"} gives "42", while {"cid":42} or a missing
    // key gives "0". Text that is not valid JSON has already ended the call.
    const QString folder = cid.isString() ? cid.toString() : QStringLiteral("0");
    emit selectedPath(QStringList(), folder, true);
}

void CompanionHub::AddSubAppTasks(SubAppInfo *record, bool byPickCode)
{
    DataCenter *data = DataCenter::GetInstance();
    // The request is taken or refused as a whole: with 4990 tasks in the list 10 more still fit,
    // 11 are turned down.
    if (record->taskCount + data->GetTaskCount(false) > kSubAppTaskLimit) {
        emit notice(QStringLiteral("任务列表总数不能超出%1个").arg(kSubAppTaskLimit), 1);
        return;
    }
    // A web download's address goes to the download engine: web pages only.
    if (!byPickCode && !IsWebAddress(record->textB)) {
        Logger::GetInstance()->Write(LOG_INFO, "refused a download address that is not a web page");
        return;
    }
    const QString folder = SettingManager::GetInstance()->GetDownloadPath(true);
    // The announced count may exceed the tasks the record holds, so the loop is bounded by both; a
    // negative count runs it zero times.
    const int count = qMin(record->taskCount, int(record->tasks.size()));
    for (int i = 0; i < count; ++i) {
        const SubAppTaskInfo &task = record->tasks[i];
        std::unique_ptr<CNode> node;
        if (task.isFolder)
            node = std::make_unique<CDirNode>();
        else
            node = std::make_unique<CFileNode>();
        node->SetType(task.isFolder ? 0 : 1);
        QString local = folder;
        if (byPickCode) {
            QString error;
            // Fills the node from the pick code; the name is replaced further down by the one the
            // viewer gave.
            Requester::GetInstance()->GetFileInfo(QString(), task.pickCode, node.get(), &error);
            QStringList folders;
            QString name;
            if (!SplitRelativePath(task.text, &folders, &name)) {
                Logger::GetInstance()->Write(LOG_INFO,
                                             "refused a download path outside the folder");
                // Only this task is skipped; the rest of the list still goes through.
                continue;
            }
            // With the download folder "/dl/" and the text "a/b/c.txt", local becomes "/dl/a/b/"
            // and name "c.txt". The trailing "/" is added by hand because filePath does not end in
            // one.
            if (!folders.isEmpty())
                local = QDir(folder).filePath(folders.join(QLatin1Char('/'))) + QLatin1Char('/');
            // Tests the assembled path once more, and does so before mkpath, so that a refused
            // task leaves no new folder behind.
            if (!IsPathInside(folder, QDir(local).filePath(name))) {
                Logger::GetInstance()->Write(LOG_INFO,
                                             "refused a download path outside the folder");
                continue;
            }
            if (!QDir(local).exists())
                QDir().mkpath(local);
            node->SetName(name);
        } else {
            // The text "a.zip!@@@!1024" gives the name "a.zip" and the size 1024. A text without
            // the separator sets neither.
            const QStringList parts = task.text.split(kUrlSeparator, Qt::KeepEmptyParts);
            if (parts.size() >= 2) {
                QString name = parts[0];
                CUtility::ValidFileName(0, &name);
                node->SetName(name);
                // 0 for a size the companion did not know (the document
                // viewer hands its downloads over before it does): the
                // download asks the host for it before it plans its blocks.
                node->SetSize(qMax<qint64>(0, parts[1].toLongLong()));
            }
        }
        node->SetPickCode(task.pickCode);
        // All tasks of one web request share the address in textB. The mapping is stored before
        // NewTransfer, so it is in place when the transfer begins.
        if (!byPickCode)
            data->AddDownloadMapping(task.pickCode, record->textB);
        QString parent = node->GetParentId();
        // "0" is the same default folder that UploadToFolder falls back to.
        if (parent.isEmpty())
            parent = QStringLiteral("0");
        TaskDirector::GetInstance()->NewTransfer(
            TRANSFER_DOWNLOAD, local, *node, parent, false, QString());
    }
}

void CompanionHub::PlayByPickCode(SubAppInfo *record)
{
    const QString pickCode = record->textB;
    if (pickCode.isEmpty())
        return;
    CFileNode node;
    QString error;
    const int result = Requester::GetInstance()->GetFileInfo(QString(), pickCode, &node, &error);
    // Either sign of failure stops here, so the player is not started with a node that was not
    // properly filled.
    if (result < 0 || !error.isEmpty())
        return;
    // Set before the call because StartPlayer is handed this node.
    node.SetVideo(true);
    Requester::GetInstance()->StartPlayer(node.GetId(), node.GetParentId(), &node);
}
