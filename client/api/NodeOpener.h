#pragma once

#include <QString>

class CFileNode;
class QWidget;

// Opening a drive file (Requester::OpenNode): the preview check, then the
// players and viewers, the offline-task page, the extraction dialog or the
// download, which live above the API client. Start-up installs the opener.
class NodeOpener
{
public:
    virtual ~NodeOpener() = default;

    // The installed opener, or null (nothing opens then).
    static NodeOpener *Instance();
    static void SetInstance(NodeOpener *opener);

    // As Requester::OpenNode.
    virtual bool OpenNode(QWidget *parent,
                          CFileNode *node,
                          QString folderId,
                          QString *message,
                          int *code,
                          QString *appealA,
                          QString *appealB,
                          bool *refresh,
                          bool downloadOther)
        = 0;
};
