/*
 * Turns a fuzz input into a camera file; the first byte is read unchecked, so size must be at
 * least 1.
 */
#include "P01FileInput.h"

#include "P01CameraFile.h"

namespace p01fuzz {

qltest::Bytes fileOf(const uint8_t* data, size_t size)
{
    const uint8_t control = data[0];
    if (control & 0x80)
        return qltest::Bytes(data + 1, data + size);
    rawtest::P01FileLayout layout = rawtest::p01FileLayout(control & 1 ? 0x03010000 : 0x04040000);
    // Control 5 gives set 2 with model 0x03010000.
    layout.decoder[0] = (control >> 1) & 3;
    const qltest::Bytes coded(data + 1, data + size);
    return rawtest::p01CameraFile(layout, {}, &coded);
}

}  // namespace p01fuzz
