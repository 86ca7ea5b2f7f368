// Feeds whole VK2 files to the EC223 module: the develop information read through the parse
// library, the creation's checks and, for a file they accept, the decode of its sensor strip
// into the RAW object's plane, two parameters-only develops (the settings at capture, and
// white balance from a clicked point) over the file's colour and tuning records, and develops of
// a small rectangle at full size, at scale 512 from the file's stored image and at a reduced
// scale, as far as the module's stages go. Every input must end with a status, touch nothing
// outside its buffers, write no more of the plane than the file's frame holds, and give back all
// the memory it took.
#include <cstdlib>
#include <cstring>

#include "Ec223Objects.h"
#include "module/qlRawModule.h"
#include "module/qlcRawInfo.h"
#include "qlEC223Develop.h"
#include "qlEC223Profile.h"
#include "qlEC223UserParams.h"
#include "streams/qlStreams.h"
#include "support/RawFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const qltest::Bytes file(data, data + size);
    rawtest::BytesStream source(file);
    qlcRawInfo* raw = nullptr;
    if (qlCreateRawObject(kEC223Profile, &rawtest::readEc223InfoWithLinkedParse, source.stream, &raw) != 0)
        return 0;
    int32_t status = 0;
    if (qllStream* plane = raw->GetPlaneStream(&status)) {
        const qlcImgLayout& s = raw->info.sensor;
        if (status != 0 || qlGetMemStreamLength(plane) < uint32_t(s.width) * s.height * 2)
            std::abort();  // a plane handed out short of the frame
    } else if (status == 0) {
        std::abort();  // no plane and no status
    }
    ec223::qlDevelopEC223(raw, 7, {}, 4, nullptr, nullptr);
    uint8_t block[ec223::QL_EC223_PARAMS_BYTES] = {};
    block[2] = 1;  // values given
    ec223::qlEC223UserParams user{};
    user.wbMode = -1;
    user.wbClickPoint = 16 << 16 | 10;
    std::memcpy(block + ec223::QL_EC223_USER_OFFSET, &user, sizeof user);
    ec223::qlDevelopEC223(raw, 7, {}, 4, reinterpret_cast<qlcDevelopParams*>(block), nullptr);
    if (qllStream* out = qlCreateStepMemStream(4096, QLL_PROGRESS_NONE, nullptr, "out")) {
        const qlcDevelopRequest requests[] = {{2, 0, 15, 0, 3, 4096}, {2, 0, 7, 0, 3, 512}, {2, 0, 7, 0, 3, 1024}};
        for (const qlcDevelopRequest& r : requests)
            ec223::qlDevelopEC223(raw, 2, r, 4, nullptr, out);
        qlDisposeMemStream(out, 1);
    }
    qlDisposeRawObject(raw);
    return 0;
}
