// The offline-task host's description of a torrent file, read into the
// entries the torrent window offers: pad files left out, the others keeping
// their place in the whole list as id.

#include "FuzzSupport.h"
#include "client/records/CDirNode.h"
#include "client/transferui/LinkTaskUI.h"

#include <cstdlib>

namespace {
void Check(bool property)
{
    if (!property)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Start();
    FuzzSupport::Input input(data, size);
    CDirNode torrent;
    QString error;
    int code = 0;
    if (!LinkTaskUI::ParseTorrentInfo(input.Rest(), &torrent, &error, &code))
        return 0;
    const QList<CNode *> &entries = torrent.GetChildren();
    Check(torrent.GetTotalCount() == entries.size());
    qint64 previous = -1;
    for (const CNode *entry : entries) {
        bool number = false;
        const qint64 id = entry->GetId().toLongLong(&number);
        // Ids are positions in the reply's list, in order, each once.
        Check(number && id > previous);
        Check(!entry->GetName().startsWith(QLatin1String("_____padding_file_")));
        previous = id;
    }
    return 0;
}
