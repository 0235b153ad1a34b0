/*
 * Builds CNode entries from plain names and owns them through shared pointers, so the raw pointers
 * from List() are valid only while this object or a copy of it lives.
 */
#include "SampleEntries.h"

#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"

SampleEntries::SampleEntries(const QStringList &names)
{
    m_nodes.reserve(size_t(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        QString name = names.at(i);
        std::shared_ptr<CNode> node;
        if (name.endsWith(QLatin1Char('/'))) {
            name.chop(1);
            node = std::make_shared<CDirNode>();
        } else {
            node = std::make_shared<CFileNode>();
            // The factor i % 7 + 1 keeps sizes out of list order: index 6 gives 1813 KiB, index 7
            // only 296 KiB. The cast comes first so the product is 64-bit.
            node->SetSize(qint64(i + 1) * 37 * 1024 * (i % 7 + 1));
        }
        node->SetId(QStringLiteral("e%1").arg(i));
        node->SetName(name);
        m_nodes.push_back(node);
    }
}

SampleEntries SampleEntries::Numbered(int count)
{
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("file %1.txt").arg(i));
    return SampleEntries(names);
}

QList<CNode *> SampleEntries::List() const
{
    QList<CNode *> list;
    list.reserve(int(m_nodes.size()));
    for (const std::shared_ptr<CNode> &node : m_nodes)
        list.append(node.get());
    return list;
}
