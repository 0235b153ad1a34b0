#pragma once

#include <QString>

#include <initializer_list>

// A folder of sample items put into the folder model whole, as the
// file-system thread would put it; an item of size 0 is a folder.
namespace SampleFolder {
struct Item
{
    const char *id;
    const char *name;
    qint64 size;
};

// The path bar shows the root, then the folder itself unless it is the root.
void Put(const QString &id, const QString &name, std::initializer_list<Item> items);
} // namespace SampleFolder
