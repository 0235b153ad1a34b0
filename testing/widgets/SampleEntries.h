#pragma once

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

class CNode;

// Owns list entries made from names: ids "e0", "e1", …; a name ending in "/"
// is a folder (the slash is dropped).
class SampleEntries
{
public:
    explicit SampleEntries(const QStringList &names);
    // Entries named "file 0.txt" … "file <count - 1>.txt".
    static SampleEntries Numbered(int count);

    QList<CNode *> List() const;

private:
    std::vector<std::shared_ptr<CNode>> m_nodes;
};
