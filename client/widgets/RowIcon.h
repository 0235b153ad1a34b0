#pragma once

#include <QString>

class CNode;
class QLabel;

// The type icon of a cloud item in the rows of the transfer, offline-task,
// share, recycle-bin and archive lists, chosen by one rule for all of them.
class RowIcon
{
public:
    // "folder" or "folder_invisible", "multi_files" for several items, a
    // video's definition, else the item's extension key or its name's.
    static QString Name(const CNode *node);
    // The icon of a video definition (1 to 5, 100); empty for any other.
    static QString DefinitionName(int definition);
    // Sets the named icon on the label when there is one; the label keeps
    // what it showed otherwise.
    static void Apply(QLabel *label, const CNode *node, bool larger);
};
