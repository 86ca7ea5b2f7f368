/*
 * Converts Lookset items in place between host and camera form, and builds the application-area
 * container. The two public conversions differ only in a direction flag; the kind in the id's top
 * byte then picks the routine and the exact size it demands. Each ToHost routine undoes its
 * ToCamera partner by running the same steps in the opposite order.
 */
#include "LooksetForms.h"

#include <cstring>

#include "CCodecMng.h"
#include "LooksetByteOrder.h"
#include "LooksetScramble.h"

namespace devlibb {

void SwapLuckyTable(uint8_t* table)
{
    // Swaps on any host, unlike the BigEndian helpers, which leave the data alone on a big-endian
    // one.
    qlSwapEach16(table, 4);
    qlSwapEach32(table + 4, kLuckyTableSize - 4);
}

void LuckyTableToCamera(uint8_t* table)
{
    BigEndianWords16(table, 4);
    BigEndianWords32(table + 4, kLuckyTableSize - 4);
    // The key stream goes over bytes already in big-endian order, so the scrambled result does not
    // depend on the host.
    LooksetScramble(table + kLuckyFirstHalf, kLuckyHalfSize, seed::kLuckyFirstHalf);
    LooksetScramble(table + kLuckySecondHalf, kLuckyHalfSize, seed::kLuckySecondHalf);
}

void LuckyTableToHost(uint8_t* table)
{
    LooksetScramble(table + kLuckyFirstHalf, kLuckyHalfSize, seed::kLuckyFirstHalf);
    LooksetScramble(table + kLuckySecondHalf, kLuckyHalfSize, seed::kLuckySecondHalf);
    BigEndianWords16(table, 4);
    BigEndianWords32(table + 4, kLuckyTableSize - 4);
}

void RdkDataToCamera(uint8_t* data)
{
    BigEndianWords32(data, kRdkDataSize);
    // Only the 240 bytes after the gamma table are scrambled, though the swap covers all 540.
    LooksetScramble(data + kRdkGammaSize, kRdkLutSize, seed::kRdkLut);
}

void RdkDataToHost(uint8_t* data)
{
    LooksetScramble(data + kRdkGammaSize, kRdkLutSize, seed::kRdkLut);
    BigEndianWords32(data, kRdkDataSize);
}

namespace {

uint32_t Convert(uint32_t dataId, void* buffer, size_t size, bool toCamera)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    switch (dataId >> 24) {
    case dataKind::kRdkData:
        // A buffer that is too short gets the same code as one that is too long, and stays
        // untouched.
        if (size != kRdkDataSize)
            return lk::kTooLarge;
        toCamera ? RdkDataToCamera(bytes) : RdkDataToHost(bytes);
        return lk::kOk;
    case dataKind::kLuckyTable:
        if (size != kLuckyTableSize)
            return lk::kTooLarge;
        toCamera ? LuckyTableToCamera(bytes) : LuckyTableToHost(bytes);
        return lk::kOk;
    case dataKind::kModelId:
    case dataKind::kCaption:
    case dataKind::kAngelReg:
    case dataKind::kWorkData:
    case dataKind::kParams4CameraCamera:
    case dataKind::kParams4CameraHost:
    case dataKind::kNone:
        return 1;  // nothing to convert
    default:
        return lk::kBadLayout;
    }
}

void PutHeader(uint8_t* at, uint16_t id, uint16_t type, uint32_t size, bool bigEndian)
{
    qlStore16(at, id, bigEndian);
    qlStore16(at + 2, type, bigEndian);
    qlStore32(at + 4, size, bigEndian);
}

}  // namespace

uint32_t LooksetDataToHost(uint32_t dataId, void* buffer, size_t size)
{
    return Convert(dataId, buffer, size, false);
}

uint32_t LooksetDataToCamera(uint32_t dataId, void* buffer, size_t size)
{
    return Convert(dataId, buffer, size, true);
}

void BuildAppAreaContainer(const uint8_t* text, size_t textCapacity, bool bigEndian, uint8_t* out)
{
    std::memset(out, 0, kAppAreaSize);
    PutHeader(out, 0x2001, 2, kAppAreaTextSize, bigEndian);
    // Bounds the search for the terminator, so text that fills its capacity without one is copied
    // whole and not read past its end.
    size_t limit = textCapacity < kAppAreaTextSize ? textCapacity : kAppAreaTextSize;
    if (text != nullptr)
        std::memcpy(out + 8, text, strnlen(reinterpret_cast<const char*>(text), limit));
    PutHeader(out + 8 + kAppAreaTextSize, 0x2FFF, 0xFFFF, 0, bigEndian);
}

}  // namespace devlibb
