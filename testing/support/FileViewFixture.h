#pragma once

#include "client/browser/CFileSystemThread.h"
#include "client/browser/CFileView.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "client/widgets/CListItem.h"

#include <QLabel>
#include <QList>
#include <QScrollBar>
#include <QStringList>

#include <memory>

// What the folder view tests share: the folder model fed as the file-system
// thread feeds it, and readings of what a view shows.
namespace FileViewFixture {
inline DataCenter *Center()
{
    return DataCenter::GetInstance();
}

inline FileListRequest ModelRequest()
{
    FileListRequest request;
    Center()->GetFileListRequest(&request);
    return request;
}

// Loads a page from the service into the folder model, as the file-system thread does.
inline bool Deliver(const FileListRequest &request)
{
    CDirNode page;
    page.SetId(request.cid);
    page.SetRequestPage(request.page);
    page.SetSearchKey(request.key);
    page.SetFilterType(request.filterType);
    const auto loader = CFileSystemThread::LoaderFor(request.cid);
    if (!loader || loader(request, &page) != 1)
        return false;
    return Center()->SetDirNode(page) >= 0;
}

inline bool Deliver(const QString &cid, int page = 0)
{
    FileListRequest request;
    request.cid = cid;
    request.page = page;
    return Deliver(request);
}

// Delivers what the views asked the model for last.
inline bool DeliverAsked()
{
    return Deliver(ModelRequest());
}

// A folder built here and put into the model whole, on one page: for lists
// whose items the service would not give (review states, pseudo folders).
class LocalFolder
{
public:
    explicit LocalFolder(const QString &cid) { m_folder.SetId(cid); }

    CNode *AddFile(const QString &id, const QString &name)
    {
        CFileNode file;
        file.SetId(id);
        file.SetName(name);
        file.SetType(1);
        file.SetParentId(m_folder.GetId());
        file.SetSize(10);
        m_folder.AddChild(&file);
        return m_folder.GetChildren().last();
    }

    CNode *AddFolder(const QString &id, const QString &name)
    {
        CDirNode folder;
        folder.SetId(id);
        folder.SetName(name);
        folder.SetType(0);
        folder.SetParentId(m_folder.GetId());
        m_folder.AddChild(&folder);
        return m_folder.GetChildren().last();
    }

    void Put()
    {
        const int count = m_folder.GetChildren().size();
        m_folder.SetPageSize(qMax(count, 1));
        m_folder.SetTotalCount(count);
        m_folder.SetPage(0);
        m_folder.SetRequestPage(0);
        Center()->RemoveDirNode(m_folder.GetId());
        Center()->SetDirNode(m_folder);
    }

private:
    CDirNode m_folder;
};

// The names the list shows, sorted: the service lists in its own order.
inline QStringList ShownNames(const CFileView &view)
{
    QStringList names;
    for (const CNode *entry : view.GetEntriesForTest())
        names.append(entry->GetName());
    names.sort();
    return names;
}

// The id of the shown child of that name, empty when there is none.
inline QString IdOf(const CFileView &view, const QString &name)
{
    for (const CNode *child : view.GetFolder().GetChildren()) {
        if (child->GetName() == name)
            return child->GetId();
    }
    return QString();
}

inline QLabel *CountLabel(CFileView &view)
{
    return view.findChild<QLabel *>(QStringLiteral("countLabel"), Qt::FindDirectChildrenOnly);
}

inline QScrollBar *ScrollBar(CFileView &view)
{
    return view.findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace FileViewFixture
