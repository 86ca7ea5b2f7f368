/*
 * Copies the framework's fields out of a module's develop-information record and unscrambles two
 * blocks inside that record. Both functions find their bytes through the layout map and pass over
 * what does not fit, without reporting it. The copy takes bytes as they stand, so unscrambling has
 * to come first if the copy is to hold clear words.
 */
#include "info/qlDevelopInfo.h"

#include <algorithm>
#include <cstring>

#include "module/qlCreationChecks.h"

namespace {

// Copies a field of the record into its place in the framework's reading, no more than either
// holds; a field the record lacks (or that would end past it) stays zero.
void copyField(std::span<const uint8_t> record, uint32_t offset, uint32_t bytes, void* to, size_t capacity)
{
    const size_t n = std::min<size_t>(bytes, capacity);
    // The offset is compared first because the unsigned subtraction would wrap for one past the
    // end. In a 100-byte record, n 4 at offset 98 is refused, as only 2 bytes remain.
    if (offset == kNoInfoField || offset > record.size() || n > record.size() - offset)
        return;
    std::memcpy(to, record.data() + offset, n);
}

}  // namespace

void qlReadDevelopInfoFields(const qlDevelopInfoLayout& l, std::span<const uint8_t> record, qlDevelopInfo& info)
{
    info = qlDevelopInfo{};
    copyField(record, l.codecId, 4, &info.codecId, sizeof info.codecId);
    copyField(record, l.sensor, sizeof info.sensor, &info.sensor, sizeof info.sensor);
    copyField(record, l.decoder, sizeof info.decoder, info.decoder, sizeof info.decoder);
    copyField(record, l.ambient.offset, l.ambient.bytes, info.r1028, sizeof info.r1028);
    copyField(record, l.shot.offset, l.shot.bytes, info.shot, sizeof info.shot);
    copyField(record, l.cameraSettings.offset, l.cameraSettings.bytes, info.cameraSettings, sizeof info.cameraSettings);
    copyField(record, l.whiteSample.offset, l.whiteSample.bytes, info.r1030, sizeof info.r1030);
    copyField(record, l.cameraInfo.offset, l.cameraInfo.bytes, info.cameraInfo, sizeof info.cameraInfo);
    copyField(record, l.wbBlock.offset, l.wbBlock.bytes, info.wbBlock, sizeof info.wbBlock);
    copyField(record, l.developTable.offset, l.developTable.bytes, info.developTable, sizeof info.developTable);
    copyField(record, l.matrixOption, 2, &info.matrixOption, sizeof info.matrixOption);
    copyField(record, l.awbReference, 2, &info.awbReference, sizeof info.awbReference);
    copyField(record, l.slices, sizeof info.slices, info.slices, sizeof info.slices);
    // Taken from the layout, so set even when the copy was skipped; a 6000-byte table gives 5788.
    info.wbBlockBytes = std::min<uint32_t>(l.wbBlock.bytes, sizeof info.wbBlock);
    info.developTableBytes = std::min<uint32_t>(l.developTable.bytes, sizeof info.developTable);
}

void qlDescrambleDevelopInfo(const qlDevelopInfoLayout& l, uint32_t key, std::span<uint8_t> record)
{
    // The whole block must lie inside the record; otherwise none of it is unscrambled.
    for (const qlInfoBlock& b : {l.wbBlock, l.developTable})
        if (b.bytes && b.offset <= record.size() && b.bytes <= record.size() - b.offset)
            qlDescrambleBlock(key, int32_t(b.bytes), record.data() + b.offset);
}
