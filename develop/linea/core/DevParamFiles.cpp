/*
 * Moves develop settings between a RAW object and client streams, either as a tone-curve file or
 * as a whole parameter set. Both writers take their values from the reflected set while both
 * readers change the edit set, so settings just read do not show up in a written stream until they
 * have reached the reflected set. Byte order is converted in local buffers, which leaves the
 * object's own sets in memory order. The readers check the magic or the model id before they
 * change the object.
 */
#include "DevParamFiles.h"

#include <cstring>
#include <utility>

#include "DevParamTables.h"
#include "DevParamValues.h"
#include "DevStreamCalls.h"
#include "TintsetBlock.h"
#include "TintsetTable.h"
#include "bytes/qlByteOrder.h"
#include "ids/qlIdRegistry.h"

namespace devlib {

namespace {

// A block handed in may also be stored big-endian.
constexpr uint16_t kOrderBig = 0x4D4D;
// The table's size is the header's third parameter.
constexpr uint32_t kTintsetTableSizeField = kTsParameters + 4;
constexpr int32_t kTintsetColourMode = 100;

// The first failure wins; a later close does not hide it.
int32_t FirstFailure(int32_t first, int32_t then)
{
    return first != 0 ? first : then;
}

// The Tintset block behind a set, refused when its header does not describe the one layout
// there is.
uint8_t* TintsetBlock(const qlDevT_ParamSet& set, uint32_t& length)
{
    auto* block = static_cast<uint8_t*>(qlIdLookup(static_cast<uint32_t>(Get32(set, ps::kF0Tintset))));
    if (block == nullptr)
        return nullptr;
    // 0x4D4D reads the same in either byte order, so the mark can be tested before the order of
    // the other fields is known.
    const uint16_t mark = qlLoadLE16(block);
    auto field = [&](uint32_t at) {
        return mark == kOrderBig ? qlLoadBE16(block + at) : qlLoadLE16(block + at);
    };
    const uint32_t header = field(kTsHeaderSize);
    const uint32_t tableOffset = field(kTsTableOffset);
    const uint32_t tableSize = field(kTintsetTableSizeField);
    // The even size lets the table be swapped in whole pairs, and the upper limit bounds how far
    // the swap and the later write reach into the block.
    if ((mark != kTintsetLittleEndian && mark != kOrderBig) || header != kTintsetHeaderLength ||
        tableOffset != kTintsetHeaderLength || tableSize > kTintsetTableLength || tableSize % 2 != 0)
        return nullptr;
    if (mark == kOrderBig) {
        for (uint32_t i = 0; i < tableSize; i += 2)
            std::swap(block[tableOffset + i], block[tableOffset + i + 1]);
        block[0] = block[1] = 'I';
    }
    length = header + tableSize;
    return block;
}

// The white-balance fields a stream read keeps from the edit set.
struct KeptRange {
    uint32_t offset;
    uint32_t length;
};

void CopyRanges(qlDevT_ParamSet& to, const qlDevT_ParamSet& from, const qlDevT_RAWObject& object)
{
    const KeptRange family0[] = {{ps::kF0WhiteBalance, 16}, {ps::kF0WbArea, ps::kF0WbAreaSize}};
    for (const KeptRange& r : family0)
        std::memcpy(to.bytes + r.offset, from.bytes + r.offset, r.length);
    if (object.info.modelId == kModelEC223)
        std::memcpy(to.bytes + ps::kF0Ec223WbArea, from.bytes + ps::kF0Ec223WbArea, ps::kF0Ec223WbAreaSize);
    // The 118 bytes run from offset 328 up to the curves at 446: white balance 4, click flag 2,
    // click point 8 and the 104-byte area.
    if (object.info.family == 1)
        std::memcpy(to.bytes + ps::kF1WhiteBalance, from.bytes + ps::kF1WhiteBalance, 118);
}

}  // namespace

int32_t qlDevReadToneCurveFile(qllStream* file, qlDevT_RAWObject& object)
{
    uint8_t bytes[kToneCurveFileSize] = {};
    uint32_t got = kToneCurveFileSize;
    if (int32_t status = ReadWhole(file, bytes, got); status != 0)
        return status;
    uint32_t magic = 0;
    uint8_t curves[kCurvesSize] = {};
    if (got >= 4) {
        magic = qlLoadBE32(bytes);
        // A full file gives (204 - 4) / 2 = 100 values. A shorter one leaves the remaining curve
        // bytes 0, and an odd last byte is dropped.
        const uint32_t values = (got - 4) / 2;
        for (uint32_t i = 0; i < values; ++i) {
            curves[2 * i] = bytes[4 + 2 * i + 1];
            curves[2 * i + 1] = bytes[4 + 2 * i];
        }
    }
    // A file of fewer than 4 bytes still has magic 0 and is refused here too.
    if (magic != kToneCurveMagic)
        return kDifferent;
    uint32_t answer = 0;
    const auto pointer = reinterpret_cast<intptr_t>(curves);
    if (int32_t status = IsSupportParamValue(object, item::kCurves, pointer, answer); status != 0)
        return status;
    // Curves the object does not support are passed over with status 0, and the edit set stays as
    // it was.
    return answer == kSupported ? SetParamValue(object, item::kCurves, pointer) : 0;
}

int32_t qlDevWriteToneCurveFile(qlDevT_RAWObject& object, qllStream* file)
{
    uint8_t curves[kCurvesSize] = {};
    if (int32_t status = GetParamValue(object, 5, item::kCurves, reinterpret_cast<int32_t*>(curves)); status != 0)
        return status;
    uint8_t bytes[kToneCurveFileSize] = {};
    qlStoreBE32(bytes, kToneCurveMagic);
    for (uint32_t i = 0; i < kCurvesSize; i += 2) {
        bytes[4 + i] = curves[i + 1];
        bytes[4 + i + 1] = curves[i];
    }
    // The stream is opened only once the curves are at hand, so a failed read of them leaves it
    // untouched.
    if (int32_t status = StreamOpen(file, QLL_OPEN_WRITE); status != 0)
        return status;
    const int32_t written = StreamWrite(file, bytes, kToneCurveFileSize);
    return FirstFailure(written, StreamClose(file));
}

int32_t qlDevCopyRawObjPrmToStrm(qlDevT_RAWObject& object, qllStream* stream)
{
    qlDevT_ParamSet set = object.reflected;
    const bool tintset = Get32(set, ps::kF0ColourMode) == kTintsetColourMode;
    uint32_t tintsetLength = 0;
    // The lookup needs the registry id in memory order, so it must come before SwapParamSet.
    uint8_t* block = tintset ? TintsetBlock(set, tintsetLength) : nullptr;
    Clear(set, ps::kUnused, 16);
    SwapParamSet(set.bytes, static_cast<uint32_t>(Get32(set, ps::kF0ModelId)) == kModelEC223);
    if (int32_t status = StreamOpen(stream, QLL_OPEN_WRITE); status != 0)
        return status;
    int32_t status = StreamWrite(stream, set.bytes, kParamSetSize);
    if (status == 0 && tintset) {
        // A missing or refused block is reported after the set has gone out, so the stream already
        // holds those 692 bytes.
        if (block == nullptr) {
            StreamClose(stream);
            return kErrNullPointer;
        }
        status = StreamWrite(stream, block, tintsetLength);
    }
    return FirstFailure(status, StreamClose(stream));
}

int32_t qlDevCopyStrmPrmToRawObj(qllStream* stream, qlDevT_RAWObject& object)
{
    uint8_t stored[kParamSetSize] = {};
    uint32_t got = kParamSetSize;
    if (int32_t status = ReadWhole(stream, stored, got); status != 0)
        return status;
    uint8_t older[kOlderSetLargest] = {};
    const uint32_t olderSize = OlderLayoutSize(stored);
    if (olderSize != 0) {
        // An older layout can take up to 696 bytes, more than the first read holds, so it is read
        // again from the start.
        if (int32_t status = StreamSeek(stream, QLL_SEEK_START, 0); status != 0)
            return status;
        uint32_t length = olderSize;
        if (int32_t status = ReadWhole(stream, older, length); status != 0)
            return status;
    }
    const DecodedSet d = DecodeParamSet(stored, olderSize != 0 ? older : nullptr);
    const uint32_t modelOffset = object.info.family == 1 ? ps::kF1ModelId : ps::kF0ModelId;
    if (static_cast<uint32_t>(Get32(d.set, modelOffset)) != object.info.modelId)
        return kDifferent;
    const qlDevT_ParamSet kept = object.edit;
    object.edit = d.set;
    // The stored registry id has no meaning for this object, and the Tintset data behind the set
    // is not read here.
    Set32(object.edit, ps::kF0Tintset, 0);
    // A white balance that asks for the camera's own setting, which this file does not have,
    // leaves the white balance as it was.
    const int32_t readWb = Get32(d.set, WhiteBalanceOffset(object.info.family));
    // For example, a stored 15 is dropped when the camera's own value was 1, but a parameter-only
    // object keeps it.
    if (object.plural == 0 && (readWb == 6 || readWb == 15 || readWb == 16) && !OffersWhiteBalance6(object))
        CopyRanges(object.edit, kept, object);
    return 0;
}

}  // namespace devlib
