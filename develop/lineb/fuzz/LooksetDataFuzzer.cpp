// Feeds arbitrary bytes to the readers of outside Lookset and parameter data: QLE file images,
// the Lookset record of a VK2 maker note and the camera parameter record (laid over a record of
// valid layout so that the fields behind the size checks are reached), family-7 style blocks
// with the develop table made from them, and the parameter value files on RAW objects of each
// family.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CCodecMng.h"
#include "LbRawObject.h"
#include "LbRawObjectOps.h"
#include "LooksetByteOrder.h"
#include "LooksetTablePrep.h"
#include "ParamCarriers.h"
#include "StyleBlocks.h"
#include "streams/qlStreams.h"

namespace {

using namespace devlibb;

// Everything a loaded manager hands out, into buffers of the sizes the callers use.
void Drain(const CCodecMng* manager)
{
    // One buffer, 8 bytes larger than kParams4CameraMaxSize, takes the answer to every kind asked
    // for in the loop. Work data is left out there and fetched below into a buffer of its own
    // size.
    std::vector<uint8_t> out(kParams4CameraMaxSize + 8);
    uint32_t length = 0;
    for (uint8_t kind = 0; kind <= 0x0B; ++kind)
        for (uint8_t sub : {0, 33, 34, 35, 36, 129, 131, 134})
            for (uint8_t mode : {0, 1})
                if (kind != dataKind::kWorkData)
                    GetLooksetData(manager, dataKind::Id(kind, sub, mode), mode == 1, &length, out.data());
    // The extra byte keeps the vector from being empty when WorkDataSize() is 0.
    std::vector<uint8_t> work(manager->WorkDataSize() + 1);
    manager->GetQleWkData(&length, work.data());
}

// Lays the input over part of a prepared record; the first two bytes choose the place and the rest
// is copied. The record must not be empty, as its size is the divisor.
void Overlay(std::vector<uint8_t>& record, const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    // For example, bytes 0x10 0x00 give 4096 * 7 = 28672, which in a record of 8124 bytes lands at
    // 4300. At most 3824 bytes are then copied, so the copy stops at the end of the record.
    size_t at = (size_t(data[0]) << 8 | data[1]) * 7 % record.size();
    size_t n = std::min(size - 2, record.size() - at);
    std::memcpy(record.data() + at, data + 2, n);
}

void Vk2(const uint8_t* data, size_t size, bool big)
{
    std::vector<uint8_t> r(49288, 0);
    // Writes a size field in the byte order under test, so that the same layout serves both load
    // kinds.
    auto put32 = [&](size_t at, uint32_t v) { big ? qlStoreBE32(r.data() + at, v) : (void)(r[at] = uint8_t(v), r[at + 1] = uint8_t(v >> 8), r[at + 2] = uint8_t(v >> 16), r[at + 3] = uint8_t(v >> 24)); };
    put32(0, 49288);
    put32(4, 0x10000000);
    // The size fields must join up: three parts of 12 from 8 end at 44, three of 6672 from there
    // end at 20060, five of 5844 end at 49280, and the last 8 bytes reach the total of 49288.
    for (size_t i = 0; i < 3; ++i) {
        put32(8 + 12 * i, 12);
        put32(44 + 6672 * i, 6672);
    }
    for (size_t k = 0; k < 5; ++k)
        put32(20060 + 5844 * k, 5844);
    put32(49280, 8);
    // Laid over after the size fields are set, so the input may damage some of them while the
    // others stay valid.
    Overlay(r, data, size);
    CCodecMng* manager = nullptr;
    CreateLooksetManager(load::Kind(load::kVk2Record, big ? load::kBigEndian : load::kLittleEndian), r.size(),
                         r.data(), &manager);
    if (manager != nullptr) {
        Drain(manager);
        FreeLooksetManager(manager);
    }
    // The same bytes as a first-layout style block of a RAW file.
    ConvertStyleBlockV1(r.data());
    qlDevT_ParamSet set{};
    // The same set goes through all four styles, so each call starts from what the one before
    // left. The table below is prepared once, with looksetId last set to 67.
    for (int32_t style : {129, 131, 65, 67}) {
        set.looksetId = style;
        SetStyleDataV1(r.data(), set);
    }
    std::vector<uint8_t> image(16532);
    PreparedTable table;
    // An even input size gives colour space 1 and an odd one 2.
    set.colourSpace = 1 + (size & 1);
    PrepareLooksetTable(image.data(), r.data(), r.size(), 1, set, table);
}

// Starts from an all-zero record with no size fields filled in, so whatever is not zero comes from
// the input.
void Params4Camera(const uint8_t* data, size_t size, bool big)
{
    std::vector<uint8_t> r(8124, 0);
    Overlay(r, data, size);
    CCodecMng* manager = nullptr;
    CreateLooksetManager(load::Kind(load::kParams4Camera, big ? load::kBigEndian : load::kLittleEndian), r.size(),
                         r.data(), &manager);
    if (manager != nullptr) {
        uint32_t model = 0x80000232u;
        // The model is set before Drain, so the data is asked for with a model in place.
        manager->SetModelId(4, &model, false);
        Drain(manager);
        FreeLooksetManager(manager);
    }
}

// Takes the input as the complete file image, without a prepared record around it. The image has
// exactly the input's size, which can be 0 once the selector byte is gone.
void Qle(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image(data, data + size);
    CCodecMng* manager = nullptr;
    CreateLooksetManager(load::Kind(load::kQleFile, 0), image.size(), image.data(), &manager);
    if (manager != nullptr) {
        Drain(manager);
        FreeLooksetManager(manager);
    }
}

void StyleBlock(const uint8_t* data, size_t size, int32_t subGeneration)
{
    // Sub-generations up to 4 use the V2 size and conversion, later ones V3. The two conditions
    // must agree, or the conversion would run on a block of the other layout's size.
    std::vector<uint8_t> block(subGeneration <= 4 ? kStyleBlockV2Size : kStyleBlockV3Size, 0);
    Overlay(block, data, size);
    subGeneration <= 4 ? ConvertStyleBlockV2(block.data()) : ConvertStyleBlockV3(block.data());
    qlDevT_ParamSet set{};
    set.styleIdAsShot = 34;
    std::vector<uint8_t> image(16532);
    // The block, set and image carry over from style to style; only the prepared table is new each
    // time.
    for (int32_t style : {129, 133, 65, -2}) {
        set.looksetId = style;
        set.effectiveStyleId = 130;
        set.colourSpace = 1;
        SetStyleData(block.data(), subGeneration, set);
        PreparedTable table;
        PrepareLooksetTable(image.data(), block.data(), block.size(), subGeneration, set, table);
    }
}

// Nine models times four kinds give up to 36 rounds of reading and writing per input. One object
// serves all four kinds of a model, so later files are read over the values left by earlier ones.
void ParamFiles(const uint8_t* data, size_t size)
{
    for (uint32_t model : {0x01140000u, 0x80000001u, 0x80000168u, 0x80000174u, 0x80000188u, 0x80000175u,
                           0x80000232u, 0x80000169u, 0x80000176u}) {
        qlDevT_RAWObject* object = nullptr;
        CreatePluralRawObject(model, &object);
        if (object == nullptr)
            continue;
        for (uint32_t kind : {0x5013u, 0x5016u, 0x7018u, 0x7021u}) {
            qllStream* stream = qlCreateGrowMemStream(0, QLL_PROGRESS_NONE, nullptr, "fuzz");
            qllStatus status = 0;
            stream->open(stream->context, QLL_OPEN_WRITE, &status);
            uint32_t n = uint32_t(size);
            if (size > 0)
                stream->write(stream->context, data, &n, &status);
            // Closed before reading, because ReadParamValueFile opens the stream itself.
            stream->close(stream->context, &status);
            ReadParamValueFile(stream, kind, object);
            // Whatever was read must write back out in full.
            WriteParamValueFile(object, kind, stream);
            qlDisposeMemStream(stream, 1);
        }
        DisposeRawObject(object);
    }
}

}  // namespace

// The first byte picks the reader and the rest is its data, so a selector of 13 gives 13 % 8 = 5,
// a style block of sub-generation 3. Inputs over 20000 bytes are skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 20000)
        return 0;
    const uint8_t selector = data[0];
    ++data;
    --size;
    switch (selector % 8) {
    case 0: Qle(data, size); break;
    case 1: Vk2(data, size, false); break;
    case 2: Vk2(data, size, true); break;
    case 3: Params4Camera(data, size, false); break;
    case 4: Params4Camera(data, size, true); break;
    case 5: StyleBlock(data, size, 3); break;
    case 6: StyleBlock(data, size, 5); break;
    default: ParamFiles(data, size); break;
    }
    return 0;
}
