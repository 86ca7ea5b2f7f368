/*
 * Recognises and formats the fixed bytes at the head of a JFIF file, and turns quality codes into
 * the factors used to describe an image to the codec. The functions keep no state between calls.
 */
#include "DevJfifHeader.h"
#include "bytes/qlByteOrder.h"

#include <cstring>

namespace devlib {

namespace {

constexpr uint32_t kShortestCodecStart = 22;
constexpr uint8_t kCodecStart[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};

}  // namespace

bool DevIsCodecJfifStart(const uint8_t* bytes, uint32_t length)
{
    // The length is tested before the compare, so a short chunk is not read past its end. Only 11
    // bytes are compared; version, units and densities may differ.
    return bytes != nullptr && length >= kShortestCodecStart &&
           std::memcmp(bytes, kCodecStart, sizeof kCodecStart) == 0;
}

void DevJfifStart(uint8_t minorVersion, uint8_t units, uint16_t xDensity, uint16_t yDensity,
                  uint8_t out[kCodecJfifStartLength])
{
    // Densities go high byte first: 300 becomes 0x01, 0x2C.
    const uint8_t head[kCodecJfifStartLength] = {
        0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, minorVersion, units,
        uint8_t(xDensity >> 8), uint8_t(xDensity), uint8_t(yDensity >> 8), uint8_t(yDensity), 0, 0};
    std::memcpy(out, head, sizeof head);
}

void DevApp0SegmentHead(uint16_t payload, uint8_t out[4])
{
    // A payload of 14 gives a length of 16, stored as 0x00, 0x10. The payload may be at most
    // 65533, or the sum no longer fits the 16-bit field.
    const uint32_t length = uint32_t{payload} + 2;
    out[0] = 0xFF;
    out[1] = 0xE0;
    qlStoreBE16(out + 2, static_cast<uint16_t>(length));
}

float DevJfifQualityFactor(int32_t code)
{
    switch (code) {
    case 2: return 1.9f;
    case 3: return 3.9f;
    case 5: return 5.9f;
    default: return 0.9f;
    }
}

float DevDcfQualityFactor(uint16_t code, float otherwise)
{
    constexpr float kFactor[] = {0.9f, 1.9f, 3.9f, 2.9f, 10.0f, 5.9f};
    // The top bit is dropped before the lookup, so 0x8003 counts as code 3 and gives 3.9.
    const uint16_t c = code & 0x7FFF;
    return c >= 1 && c <= 6 ? kFactor[c - 1] : otherwise;
}

qlBaseFullViewProperties DevJfifPixelDescription(int32_t width, int32_t height, uint16_t xDensity,
                                                 uint16_t yDensity, int32_t quality)
{
    // The braces zero the fields that are not set below.
    qlBaseFullViewProperties d{};
    d.view.imageKind = 2;
    d.view.bitsPerSample = 8;
    d.view.bitsPerPixel = 24;
    d.view.isColour = 1;
    d.view.width = uint16_t(width);
    d.view.height = uint16_t(height);
    d.view.xResolution = xDensity;
    d.view.yResolution = yDensity;
    d.fileBitsPerPixel = DevJfifQualityFactor(quality);
    d.storageFormat = 1;
    d.storedWidth = uint16_t(width);
    d.storedHeight = uint16_t(height);
    d.storedXResolution = xDensity;
    d.storedYResolution = yDensity;
    return d;
}

}  // namespace devlib
