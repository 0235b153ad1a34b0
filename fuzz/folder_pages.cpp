// The folder pages the file-system worker reads: a folder, search, shared,
// recycle-bin, received or link-task page, picked by the first byte, then
// merged into a cached folder as the worker does.

#include "FuzzSupport.h"
#include "client/browser/CFileSystemThread.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"

#include <cstdlib>

namespace {
using Parser = int (*)(QByteArray, FileListRequest, CDirNode *);

struct Kind
{
    const char *cid;
    Parser parser;
};

const Kind kKinds[] = {
    {"0", &CFileSystemThread::ParseFilesReply},
    {SearchFolderId, &CFileSystemThread::ParseSearchReply},
    {ShareFolderId, &CFileSystemThread::ParseShareReply},
    {RecycleFolderId, &CFileSystemThread::ParseRecycleReply},
    {ReceiveFolderId, &CFileSystemThread::ParseReceiveReply},
    {LinkTaskFolderId, &CFileSystemThread::ParseLinkTaskReply},
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Start();
    FuzzSupport::Input input(data, size);
    const quint8 choice = input.Byte();
    const Kind &kind = kKinds[choice % (sizeof kKinds / sizeof kKinds[0])];
    FileListRequest request;
    request.cid = QLatin1String(kind.cid);
    request.page = choice / 64;
    CDirNode page;
    if (kind.parser(input.Rest(), request, &page) != 1)
        return 0;
    CDirNode cached;
    cached.MergePage(&page, true);
    // Every child the page listed reaches the cache once.
    if (cached.GetChildren().size() > page.GetChildren().size())
        std::abort();
    return 0;
}
