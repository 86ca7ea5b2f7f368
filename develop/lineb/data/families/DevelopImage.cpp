/*
 * Moves develop parameters between a parameter set and a flat image of 32-bit words at fixed
 * offsets. StartBlock clears the whole block, so it has to come before any field is put.
 * PutSharedFields serves both the develop block and record 71, and StoreRecord71 wraps a finished
 * image as that record.
 */
#include "DevelopImage.h"

#include <new>
#include <vector>

#include "FamilyCore.h"
#include "LbStatus.h"

namespace devlibb::fam {

void PutClickRecord(uint8_t* image, const qlDevT_ParamSet& set, bool valid)
{
    // An invalid click still has its coefficients written; only the flag becomes 0.
    Put(image, img::kClickValid, valid ? set.clickWB.valid : 0);
    for (int c = 0; c < 4; ++c)
        Put(image, img::kCoefficients + 4 * uint32_t(c), set.clickWB.coefficient[c]);
}

void PutSharedFields(uint8_t* image, const qlDevT_ParamSet& s, bool block, bool clickValid)
{
    // Record 71 keeps just the low 16 bits, so -1 is stored as 65535 there and as -1 in the block.
    Put(image, img::k400D, block ? s.v400D : int32_t(uint16_t(s.v400D)));
    if (block)
        Put(image, img::kValuesGiven, 1);
    PutClickRecord(image, s, clickValid);
    Put(image, img::k1001, block ? BlockWhiteBalance(s) : s.whiteBalance);
    Put(image, img::k7002, s.clickPoint);
    Put(image, img::k643003, s.colourTemperature);
    Put(image, img::k2004, s.v2004);
    Put(image, img::k2005, s.v2005);
    Put(image, img::k2008, s.v2008);
    Put(image, img::k100C, s.colourSpace);
    Put(image, img::k200A, s.v200A);
    Put(image, img::k2006, s.v2006);
    Put(image, img::kReserved, block ? s.adapterWord : int32_t(uint16_t(s.adapterWord)));
}

void TakeCoefficients(qlDevT_ParamSet& set, const uint8_t* image)
{
    for (int c = 0; c < 4; ++c)
        set.clickWB.coefficient[c] = Get(image, img::kCoefficients + 4 * uint32_t(c));
}

void RestoreClickRecord(qlDevT_ParamSet& set, const uint8_t* image)
{
    set.clickWB.valid = Get(image, img::kClickValid);
    TakeCoefficients(set, image);
}

void PutCurves(uint8_t* image, const qlDevT_ParamSet& set)
{
    for (uint32_t c = 0; c < 3; ++c) {
        const qlDevT_ToneCurve12& curve = set.toneCurves5016[c];
        // A count and 24 words take 100 bytes, so the third curve starts at 292 and ends at 392,
        // where the next field begins.
        uint32_t at = img::kCurves + 100 * c;
        Put(image, at, curve.count);
        for (uint32_t w = 0; w < 24; ++w)
            Put(image, at + 4 + 4 * w, curve.points[w]);
    }
}

void RestoreCurves(qlDevT_ParamSet& set, const uint8_t* image)
{
    for (uint32_t c = 0; c < 3; ++c) {
        qlDevT_ToneCurve12& curve = set.toneCurves5016[c];
        uint32_t at = img::kCurves + 100 * c;
        curve.count = uint16_t(Get(image, at));
        for (uint32_t w = 0; w < 24; ++w)
            curve.points[w] = uint16_t(Get(image, at + 4 + 4 * w));
    }
}

uint8_t* StartBlock(uint8_t* block)
{
    std::memset(block, 0, kBlockSize);
    const uint16_t head[3] = {0, 1, 0};
    std::memcpy(block, head, sizeof head);
    // The image starts 6 bytes in and may not be 4-byte aligned; Put and Get copy bytes, so they
    // work there.
    return block + kBlockHead;
}

int32_t StoreRecord71(qllStream* rawFile, const uint8_t* image, uint32_t length)
{
    std::vector<uint8_t> record;
    try {
        // A 2-byte id, a 4-byte length, the image and two zero bytes: an image of 16532 bytes
        // makes a record of 16540.
        record.assign(6 + length + 2, 0);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    const uint16_t id = 71;
    std::memcpy(record.data(), &id, 2);
    std::memcpy(record.data() + 2, &length, 4);
    std::memcpy(record.data() + 6, image, length);
    const uint8_t* list[] = {record.data()};
    return ReplaceProperties(rawFile, list, 1);
}

}  // namespace devlibb::fam
