// The walks over file-supplied records: the header-record collector, the property-list split
// and the tag-153 search, each on the input as it comes. None may read outside the input.
#include <cstdint>
#include <cstring>
#include <vector>

#include "LbPropertyLists.h"
#include "LbRawObject.h"
#include "memory/qlHandleMemory.h"

using namespace devlibb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that the sanitizer sees any read past the end.
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.empty())
        return 0;
    auto* table = static_cast<HeaderRecordTable*>(qlAllocMem(sizeof(HeaderRecordTable)));
    std::vector<uint8_t> record68(kRecord68Bytes, 0);
    std::memcpy(record68.data() + 2, &kRecord68Bytes, 4);
    if (qllStream* collector = qlCreateHeaderCollector(table)) {
        table->record68 = record68.data();
        uint32_t n = uint32_t(bytes.size());
        qllStatus status = 0;
        collector->write(collector->context, bytes.data(), &n, &status);
        qlDisposeHeaderCollector(collector);
    }
    qlFreeMem(table);

    qlRuntimeTypeProperty* list[101] = {};
    if (bytes.size() >= QL_PROPERTY_HEADER_SIZE) {
        const uint32_t count = qlSplitRuntimeProperties(
            uint32_t(bytes.size()), reinterpret_cast<const qlRuntimeTypeProperty*>(bytes.data()), list, 100);
        list[count] = nullptr;
        qlFindLastRuntimeProperty(list, 9);
        for (uint32_t i = 0; i < count; ++i)
            if (const uint32_t length = RecordLength(list[i]); length > 0)
                (void)RecordData(list[i])[length - 1];
    }

    std::vector<uint32_t> words(bytes.size() / 4);
    if (!words.empty())
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
    if (const uint32_t* found = qlFindTaggedEntry(words.data(), uint32_t(words.size() * 4), 514))
        (void)*found;
    return 0;
}
