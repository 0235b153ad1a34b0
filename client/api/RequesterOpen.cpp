/*
 * Hands the opening of a file node to the NodeOpener instance with all arguments unchanged;
 * without an instance or a node it returns false and leaves the out-parameters untouched.
 */
#include "NodeOpener.h"
#include "Requester.h"

bool Requester::OpenNode(QWidget *parent,
                         CFileNode *node,
                         QString folderId,
                         QString *message,
                         int *code,
                         QString *text1,
                         QString *text2,
                         bool *reload,
                         bool fromList)
{
    NodeOpener *opener = NodeOpener::Instance();
    if (!opener || !node)
        return false;
    return opener->OpenNode(parent, node, folderId, message, code, text1, text2, reload, fromList);
}
