// Feeds files of the EC404_301 module to its creation and its sensor decoding: arbitrary coded
// data in a kit file of either camera and table set, or (a first byte with bit 7 set) the rest of
// the input as the whole file, so that damaged headers, directories and records reach the checks
// too. Every input must end with a status, touch nothing outside its buffers, leave a plane of
// exactly the frame's samples on success and none on failure, and give back all its memory.
#include <cstdlib>

#include "P01FileInput.h"
#include "memory/qlHandleMemory.h"
#include "qlP01Module.h"
#include "streams/qlStreams.h"
#include "support/RawFixtures.h"

namespace {

// Creates a RAW object of the file and decodes its plane, checking what comes back.
void createAndDecode(const qltest::Bytes& file)
{
    rawtest::BytesStream source(file);
    p01::qlcRawInfo* raw = nullptr;
    if (p01::qlP01CreateRawObject(source.stream, &raw, &rawtest::readInfoWithLinkedParse) != 0)
        return;
    int32_t status = -1;
    const p01::qlAwbGeometry g = p01::VkfPlay_FullGeometry(raw->info.sensor);
    qllStream* plane = raw->GetSensorPlane(g, &status);
    if ((plane != nullptr) != (status == 0) || (plane == nullptr) != (raw->sensorPlane == nullptr))
        std::abort();  // a plane kept after a failure, or a success without one
    if (plane && qlGetMemStreamLength(plane) != uint32_t(g.sensorWidth) * g.sensorHeight * 2)
        std::abort();  // success with a plane other than the frame
    p01::qlP01DisposeRawObject(raw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t live = qlMemTestLiveBlocks();
    createAndDecode(p01fuzz::fileOf(data, size));
    if (qlMemTestLiveBlocks() != live)
        std::abort();  // a block of the helpers' allocator was not given back
    return 0;
}
