// Feeds files of the EC404_301 module to its creation and its sensor decoding: arbitrary coded
// data in a kit file of either camera and table set, or (a first byte with bit 7 set) the rest of
// the input as the whole file, so that damaged headers, directories and records reach the checks
// too. A decoded plane then goes through the black-level step and the white-balance step of the
// automatic and the custom mode, with the file's own adjustment table and white sample. Every
// input must end with a status, touch nothing outside its buffers, leave a plane of exactly the
// frame's samples on success and none on failure, and give back all its memory.
#include <cstdlib>
#include <cstring>

#include "P01FileInput.h"
#include <vector>

#include "memory/qlHandleMemory.h"
#include "qlP01BlackLevel.h"
#include "AwbDevelop.h"
#include "qlP01WbStep.h"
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
    if (plane) {
        // The develop's first steps on a work copy of the plane.
        const auto* samples = static_cast<const uint16_t*>(qlGetMemStreamBuffer(plane));
        std::vector<uint16_t> copy(samples, samples + size_t(g.sensorWidth) * g.sensorHeight);
        qllStream* work = qlCreateMemStreamOnBuffer(uint32_t(copy.size() * 2), copy.data(), QLL_PROGRESS_NONE, nullptr);
        p01::VkfPlay_ResetWhiteBalance();
        if (work && p01::VkfPlay_BlackLevelStep(&g, &raw->info, work) == 0) {
            for (const int16_t mode : {int16_t(0), int16_t(4), int16_t(6)}) {
                uint8_t section[p01::kWbSectionBytes] = {};
                std::memcpy(section, &mode, sizeof mode);
                p01::VkfPlay_ComputeWhiteBalance(work, &g, &raw->info, section);
            }
        }
        qlDisposeMemStream(work, 1);
    }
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
