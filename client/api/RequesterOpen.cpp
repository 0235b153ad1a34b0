#include "Requester.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex s_openerMutex;
Requester::NodeOpener s_opener;

Requester::NodeOpener Opener()
{
    QMutexLocker lock(&s_openerMutex);
    return s_opener;
}
} // namespace

void Requester::SetNodeOpener(NodeOpener opener)
{
    QMutexLocker lock(&s_openerMutex);
    s_opener = std::move(opener);
}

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
    const NodeOpener opener = Opener();
    if (!opener || !node)
        return false;
    return opener(parent, node, folderId, message, code, text1, text2, reload, fromList);
}
