/*
 * Finds where the coded sensor data lies in a kit file, then splices a fuzz input over that data
 * or in place of all that follows it. Each input changes its own copy, so the file kept between
 * calls stays intact.
 */
#include "FullSizeFile.h"

#include <algorithm>
#include <cstring>

#include "VkfSensorEncoder.h"

namespace rawfuzz {

FullSizeFile fullSizeFileOf(const rawtest::TestProfile& p)
{
    const rawtest::RawFile& raw = rawtest::rawFileOf(p);
    const size_t start = qltest::codedDataOffset(p.desc, raw.plane);
    // Encoding the plane again gives the coded length, and so the end.
    const size_t coded = qltest::encodeSensorData(raw.plane, int(p.desc.tableSet)).coded.size();
    return FullSizeFile{raw.bytes, start, start + coded};
}

const FullSizeFile& fullSizeFile()
{
    static const FullSizeFile file = fullSizeFileOf(*rawtest::ec140Profile());
    return file;
}

qltest::Bytes fileOfInput(const uint8_t* data, size_t size)
{
    return fileOfInput(fullSizeFile(), data, size);
}

qltest::Bytes fileOfInput(const FullSizeFile& full, const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    if ((data[0] & kCodedData) == 0) {
        qltest::Bytes file(full.bytes.begin(), full.bytes.begin() + std::ptrdiff_t(full.codedEnd));
        file.insert(file.end(), data + 1, data + size);
        return file;
    }
    qltest::Bytes file = full.bytes;
    uint32_t offset = 0;
    if (size >= 5)
        std::memcpy(&offset, data + 1, 4);
    const size_t codedLength = full.codedEnd - full.codedStart;
    // The modulo keeps the start inside the coded data: of 1000 bytes, offset 2500 lands on 500,
    // leaving room for 500.
    const size_t at = full.codedStart + offset % codedLength;
    const size_t count = std::min(size > 5 ? size - 5 : 0, full.codedEnd - at);
    if (count != 0)
        std::memcpy(file.data() + at, data + 5, count);
    // An input under six bytes overwrites nothing, yet can still cut the file here.
    if ((data[0] & kCutShort) != 0)
        file.resize(at + count);
    return file;
}

}  // namespace rawfuzz
