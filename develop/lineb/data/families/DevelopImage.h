// qlDevT_DevelopImage: the develop parameters of families 4 to 7 as one record, the body of their
// develop block and the data of header record 71. Offsets within the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "LbParamSet.h"
#include "qllStream.h"

namespace devlibb::fam {

namespace img {
constexpr uint32_t k400D = 0;
constexpr uint32_t kValuesGiven = 4;
constexpr uint32_t kClickValid = 8;
constexpr uint32_t kCoefficients = 12;  // four words
constexpr uint32_t k1001 = 28;
constexpr uint32_t k7002 = 32;
constexpr uint32_t k643003 = 36;
constexpr uint32_t k2004 = 40;
constexpr uint32_t k2005 = 44;
constexpr uint32_t k1007 = 48;
constexpr uint32_t k2008 = 52;
constexpr uint32_t k1011 = 56;
constexpr uint32_t k100C = 60;
constexpr uint32_t k2015 = 64;
constexpr uint32_t k2009 = 68;
constexpr uint32_t k200A = 72;
constexpr uint32_t k2006 = 80;
constexpr uint32_t kReserved = 84;
constexpr uint32_t k4015 = 88;
constexpr uint32_t kCurves = 92;  // three curves of 25 words, each widened to 32 bits
constexpr uint32_t k1019 = 392;
constexpr uint32_t k1020 = 396;
constexpr uint32_t k1022 = 400;
constexpr uint32_t kStyleTable = 404;
constexpr uint32_t kTableId = 620;
constexpr uint32_t kTablePointer = 624;
constexpr uint32_t kReversedAngel = 628;
constexpr uint32_t kStyleList = 632;
constexpr uint32_t kEffectiveStyle = 996;
constexpr uint32_t kStyleAsShot = 1000;
constexpr uint32_t kUserStyleWords = 1004;
constexpr uint32_t kFirstTableArea = 1028;
constexpr uint32_t kAngel = 6876;
constexpr uint32_t kTableArea = 8336;
constexpr uint32_t kSize = 16532;
constexpr uint32_t kShortSize = 8336;  // family 7, sub-generations 0 and 1
}  // namespace img

constexpr uint32_t kBlockHead = 6;
constexpr uint32_t kBlockSize = kBlockHead + img::kSize;  // 16538
static_assert(kBlockSize == 16538, "develop block of the image families");

inline void Put(uint8_t* image, uint32_t offset, int32_t value) { std::memcpy(image + offset, &value, 4); }
inline int32_t Get(const uint8_t* image, uint32_t offset)
{
    int32_t v;
    std::memcpy(&v, image + offset, 4);
    return v;
}

// The click white-balance record, coefficients and the curves of 0x5016.
void PutClickRecord(uint8_t* image, const qlDevT_ParamSet& set, bool valid);
void TakeCoefficients(qlDevT_ParamSet& set, const uint8_t* image);
void RestoreClickRecord(qlDevT_ParamSet& set, const uint8_t* image);
void PutCurves(uint8_t* image, const qlDevT_ParamSet& set);
void RestoreCurves(qlDevT_ParamSet& set, const uint8_t* image);
// The fields families 4 to 7 write alike, in the develop block (block) or in record 71.
void PutSharedFields(uint8_t* image, const qlDevT_ParamSet& set, bool block, bool clickValid);

// Zeroes a develop block and writes its 6-byte head; the image follows.
uint8_t* StartBlock(uint8_t* block);

// Builds record 71 from the image of length bytes and hands it to the parse library.
int32_t StoreRecord71(qllStream* rawFile, const uint8_t* image, uint32_t length);

}  // namespace devlibb::fam
