/*
 * Builds a CDirNode with its path, children and paging values, then stores it in DataCenter in
 * place of a node with the same id, where views can read it.
 */
#include "SampleFolder.h"

#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"

#include <memory>

void SampleFolder::Put(const QString &id, const QString &name, std::initializer_list<Item> items)
{
    CDirNode folder;
    folder.SetId(id);
    folder.SetName(name);
    folder.AddPath(QStringLiteral("0"), QStringLiteral("根目录"));
    if (id != QLatin1String("0"))
        folder.AddPath(id, name);
    int time = 1718000000;
    for (const Item &item : items) {
        const bool isFolder = item.size == 0;
        std::unique_ptr<CNode> node(isFolder ? static_cast<CNode *>(new CDirNode)
                                             : static_cast<CNode *>(new CFileNode));
        node->SetId(QString::fromLatin1(item.id));
        node->SetName(QString::fromUtf8(item.name));
        node->SetType(isFolder ? 0 : 1);
        node->SetSize(item.size);
        // The time is advanced before it is used, so the first item gets 1718086400 and each later
        // one is a day newer.
        node->SetUpdateTime(QString::number(time += 86400));
        node->SetParentId(id);
        folder.AddChild(node.get());
    }
    folder.SetPageSize(100);
    folder.SetTotalCount(int(items.size()));
    folder.SetPage(0);
    folder.SetRequestPage(0);
    DataCenter::GetInstance()->RemoveDirNode(id);
    DataCenter::GetInstance()->SetDirNode(folder);
}
