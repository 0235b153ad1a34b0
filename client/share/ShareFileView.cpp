/*
 * Lists one folder of a share, loading it page by page. Share changes, path clicks, scrolling and
 * opened folders all go through SetNavPosition, which records the wanted cid, page and force flag
 * and lets FillData do the loading. These three describe the request, while folder holds what has
 * been loaded and feeds the rows. FillData replaces the content for a new or forced folder and
 * otherwise appends the page. A failed load leaves folder untouched and emits a message.
 */
#include "ShareFileView.h"

#include "client/api/ReceiveRequests.h"
#include "client/browser/CFileItem.h"
#include "client/records/CFileNode.h"
#include "client/widgets/CustomListWidget.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollBar>

#include <memory>

namespace {
// The value of one report field: JSON-escaped, then escaped once more for
// the report page's string literal, as the field's own quotes are.
QString ReportValue(const QString &value)
{
    // The array is there because a JSON document cannot hold a bare string; the cut then removes
    // the two characters at each end. The value a"b becomes ["a\"b"], then a\"b, and after the
    // second escaping a\\\"b.
    QString json
        = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    json = json.mid(2, json.size() - 4);
    // Backslashes go first; otherwise those added for the quotes would be doubled as well.
    json.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    json.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return json;
}

QString ReportField(const char *key, const QString &value)
{
    // Gives text such as \"ico\":\"txt\", backslashes included. Both parts are filled in one pass,
    // so a "%1" in a file name stays as it is.
    return QStringLiteral("\\\"%1\\\":\\\"%2\\\"").arg(QLatin1String(key), ReportValue(value));
}
} // namespace

ShareFileView::ShareFileView(QWidget *parent, int itemWidth, int itemHeight)
    : CListView(parent, itemWidth, itemHeight)
{}

void ShareFileView::SetShare(QString share_code, QString receive_code)
{
    this->share_code = share_code;
    this->receive_code = receive_code;
    // Forced, because a second share also starts at the empty id and page 0 and could be taken for
    // the one already shown.
    SetNavPosition(QString(), 0, true);
}

// Finds entries of the loaded pages of the current folder only; callers must be ready for null.
CNode *ShareFileView::GetChild(QString id) const
{
    CNode *child = nullptr;
    folder.GetChildById(id, &child);
    return child;
}

void ShareFileView::SetNavPosition(QString cid, int page, bool force)
{
    // An unforced request for the same place is dropped. A failed load sets page to -1 so that its
    // repeat gets past this check.
    if (!force && cid == this->cid && page == this->page)
        return;
    Logger::GetInstance()->Write(LOG_DEBUG, "SetNavPosition : %s %d", qPrintable(cid), page);
    this->cid = cid;
    this->page = page;
    this->force = force;
    if (!FillData()) {
        // Asked again by the next scroll or path click.
        this->page = -1;
        emit notifyMessage(QStringLiteral("加载分享列表失败，请再次尝试！"), 2);
    }
}

// The page is read into a node of its own and joins the folder only once it
// is in: until then the rows keep showing entries that still exist.
bool ShareFileView::FillData()
{
    // Compares with the folder last loaded, not the one last asked for, so after a failed move to
    // another folder a retry still counts as a change.
    const bool changed = force || folder.GetId() != cid;
    if (!changed && folder.IsPageLoaded(page))
        return true;
    CDirNode loaded;
    if (!GetShareFileList(&loaded))
        return false;
    Logger::GetInstance()->Write(
        LOG_INFO, "fill data : %s %d %d", qPrintable(cid), page, force ? 1 : 0);
    if (changed)
        folder.Clear();
    folder.SetId(cid);
    folder.SetTotalCount(loaded.GetTotalCount());
    folder.SetRequestPage(page);
    folder.AddLoadedPage(page);
    for (CNode *child : loaded.GetChildren())
        folder.AddChild(child);
    SetData(folder.GetChildren(), changed, true);
    // A new folder starts with everything selected, which the dialog relies on when it sets its
    // buttons. Further pages skip this and so do not undo the user's choice.
    if (changed)
        SelectAll(true, true);
    force = false;
    return true;
}

bool ShareFileView::GetShareFileList(CDirNode *loaded)
{
    Infor trace(LOG_DEBUG, "ShareFileView::GetShareFileList");
    return ReceiveRequests::FetchSharePage(share_code, receive_code, cid, page, kPageSize, loaded);
}

bool ShareFileView::ParseSharePage(const QByteArray &reply,
                                   const QString &cid,
                                   int page,
                                   CDirNode *loaded)
{
    return ReceiveRequests::ParseSharePage(reply, cid, page, loaded);
}

void ShareFileView::ParseShareFileItem(const QJsonObject &item, int page, CDirNode *loaded)
{
    ReceiveRequests::ParseShareFileItem(item, page, loaded);
}

void ShareFileView::CreateItem()
{
    AppendItem(new CFileItem(GetList(), GetItemWidth(), GetItemHeight(), 0));
}

void ShareFileView::FillItems()
{
    // The cast holds because CreateItem makes every row a CFileItem.
    BindRows(
        [](CListItem *row, CNode *entry) { static_cast<CFileItem *>(row)->UpdateData(entry); });
}

void ShareFileView::OnScrollTo(int value)
{
    const int next = folder.GetFirstUnloadedPage();
    // A negative number means that no page is left to load.
    if (next < 0)
        return;
    const int maximum = GetScrollBar()->maximum();
    // A maximum of 0 means there is nothing to scroll, and it must be caught before the division.
    // With a maximum of 1000, position 900 does not load yet and 901 does.
    if (maximum == 0 || float(value) / float(maximum) <= 0.9f)
        return;
    Logger::GetInstance()->Write(LOG_DEBUG, "will load share : %s %d", qPrintable(cid), next);
    SetNavPosition(cid, next, false);
}

void ShareFileView::OpenItem(QString id)
{
    CNode *child = GetChild(id);
    if (!child)
        return;
    // Type 0 is a folder and is entered here; everything else is left to the base class.
    if (child->GetType() != 0) {
        CListView::OpenItem(id);
        return;
    }
    // Copied first, since entering the folder clears the node this child was found in.
    const QString name = child->GetName();
    ClearSelection();
    emit dirOpened(id, name);
    SetNavPosition(id, 0, true);
}

// Builds an array with one object per selected id, in selection order. A folder, or an id that is
// not found, becomes an empty object, so a folder and a file give [{},{...}]. Without a single
// file the result is an empty string, which the caller takes as nothing to report.
QString ShareFileView::GetSelectedFilesJson() const
{
    const QStringList ids = GetSelectedIds();
    if (ids.isEmpty())
        return QString();
    QString text = QStringLiteral("[");
    bool anyFile = false;
    for (int i = 0; i < ids.size(); ++i) {
        text += QLatin1Char('{');
        // The cast gives null both for a missing child and for a node that is not a file node, so
        // one test covers both.
        const auto *file = dynamic_cast<const CFileNode *>(GetChild(ids.at(i)));
        if (file && file->GetType() != 0) {
            anyFile = true;
            text += QStringList{ReportField("file_id", file->GetId()),
                                ReportField("sha1", file->GetSha1()),
                                ReportField("file_name", file->GetName()),
                                ReportField("file_size", QString::number(file->GetSize())),
                                ReportField("ico", file->GetFileExt())}
                        .join(QLatin1Char(','));
        }
        text += i + 1 < ids.size() ? QStringLiteral("},") : QStringLiteral("}");
    }
    text += QLatin1Char(']');
    return anyFile ? text : QString();
}
