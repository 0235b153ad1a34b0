// The local channels between the main client and its viewers: the assembler
// that joins socket chunks into records or JSON documents, and each fixed-size
// record's decoder. The first byte picks what is read.

#include "FuzzSupport.h"
#include "common/CompanionRecords.h"
#include "common/RecordAssembler.h"

#include <cstdlib>
#include <type_traits>

namespace {

void Check(bool property)
{
    if (!property)
        std::abort();
}

// A record short of its size is zero-filled, as the sender's unused fields
// are; one of the wrong size must be refused.
template<typename Record>
void DecodeRecord(const QByteArray &bytes, bool exact, int maxEntries)
{
    QByteArray record = bytes;
    if (!exact)
        record = bytes.left(Record::kSize).leftJustified(Record::kSize, '\0');
    Record out;
    const bool decoded = Record::Decode(record, &out);
    Check(decoded == (record.size() == Record::kSize));
    if constexpr (std::is_same_v<Record, SubAppInfo>)
        Check(out.tasks.size() <= maxEntries);
    else if constexpr (!std::is_same_v<Record, DocViewerInfo>)
        Check(out.entries.size() <= maxEntries);
}

// Chunks of 1 to 256 bytes, each length taken from the input.
void Assemble(FuzzSupport::Input &input, RecordAssembler assembler, int recordSize)
{
    while (!input.AtEnd()) {
        const QList<QByteArray> messages = assembler.Append(input.Take(input.Byte() + 1));
        for (const QByteArray &message : messages) {
            if (recordSize > 0)
                Check(message.size() == recordSize);
            else
                Check(message.startsWith('{'));
        }
        if (recordSize > 0)
            Check(assembler.Buffered() < recordSize);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Start();
    FuzzSupport::Input input(data, size);
    const quint8 choice = input.Byte();
    const bool exact = choice & 0x80;
    switch (choice & 0x7F) {
    case 0:
        DecodeRecord<PlayerListInfo>(input.Rest(), exact, MAX_COM_NUM);
        break;
    case 1:
        DecodeRecord<PhotoListInfo>(input.Rest(), exact, MAX_COM_NUM);
        break;
    case 2:
        DecodeRecord<DocViewerInfo>(input.Rest(), exact, 0);
        break;
    case 3:
        DecodeRecord<SubAppInfo>(input.Rest(), exact, SUB_APP_TASK_CAPACITY);
        break;
    case 4: {
        const int recordSize = input.Byte() + 1;
        Assemble(input, RecordAssembler(recordSize, exact), recordSize);
        break;
    }
    default:
        Assemble(input, RecordAssembler::ForJson(), 0);
        break;
    }
    return 0;
}
