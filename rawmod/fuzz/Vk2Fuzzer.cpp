// Feeds whole VK2 files to the EC223 module: the develop information read through the parse
// library, the creation's checks and, for a file they accept, the decode of its sensor strip
// into the RAW object's plane. Every input must end with a status, touch nothing outside its
// buffers, write no more of the plane than the file's frame holds, and give back all the memory
// it took.
#include <cstdlib>

#include "module/qlRawModule.h"
#include "module/qlcRawInfo.h"
#include "qlEC223Profile.h"
#include "qlParse.h"
#include "streams/qlStreams.h"
#include "support/RawFixtures.h"

namespace {

int32_t readWithLinkedParse(qllStream* file, const qlDevelopInfoLayout& layout, void* record)
{
    static const ec223::qlVK2ParseCalls calls = {&qlParseGetVK2BaseInfo, &qlParseVK2Property};
    return ec223::qlReadCheckedVK2Info(calls, file, layout, record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const qltest::Bytes file(data, data + size);
    rawtest::BytesStream source(file);
    qlcRawInfo* raw = nullptr;
    if (qlCreateRawObject(kEC223Profile, &readWithLinkedParse, source.stream, &raw) != 0)
        return 0;
    int32_t status = 0;
    if (qllStream* plane = raw->GetPlaneStream(&status)) {
        const qlcImgLayout& s = raw->info.sensor;
        if (status != 0 || qlGetMemStreamLength(plane) < uint32_t(s.width) * s.height * 2)
            std::abort();  // a plane handed out short of the frame
    } else if (status == 0) {
        std::abort();  // no plane and no status
    }
    qlDisposeRawObject(raw);
    return 0;
}
