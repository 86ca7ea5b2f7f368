// The camera's custom white sample of the compact generation: a 118-byte record whose pixel
// words are scrambled, eight groups of six 16-bit words for the eight rows of an 8 x 8 patch.
#include <cstring>

#include "awb/qlAwbRecords.h"
#include "module/qlCreationChecks.h"
#include "qlCompactAwb.h"
#include "qlRawModStatus.h"
#include "bytes/qlByteOrder.h"

namespace {

constexpr int kRecordBytes = 118;
constexpr int kDataOffset = 12;  // word 6
constexpr int kGroupBytes = 12;
constexpr int kPatchSide = 8;
constexpr int kTenBitForm = 10;
constexpr int kBlack12 = 55, kBlack10 = 47;
constexpr int kTenBitRows = 6;

uint16_t Word(const uint8_t* r, int word)
{
    return qlLoadLE16(r + 2 * word);
}

// Four 12-bit samples from three words.
void Unpack3(uint16_t w0, uint16_t w1, uint16_t w2, uint16_t* s)
{
    s[0] = uint16_t(w0 >> 4);
    s[1] = uint16_t((w0 & 15) << 8 | w1 >> 8);
    s[2] = uint16_t((w1 & 255) << 4 | w2 >> 12);
    s[3] = uint16_t(w2 & 0xFFF);
}

}  // namespace

int32_t qlCompactUnpackWhiteSample(const uint8_t* record, uint32_t key, uint16_t patch[64])
{
    uint8_t copy[kRecordBytes];
    std::memcpy(copy, record, kRecordBytes);
    const uint32_t width = Word(copy, 1), height = Word(copy, 2), form = Word(copy, 5);
    const uint32_t bits = form == kTenBitForm ? 12 : form;
    // The record's data area holds 26 whole words: a larger request unscrambles no further.
    const uint64_t words = uint64_t(width) * height * bits / 8 / 4;
    const uint32_t held = (kRecordBytes - kDataOffset) / 4;
    qlDescrambleBlock(key, uint32_t(words < held ? words : held) * 4, copy + kDataOffset);
    for (int g = 0; g < kPatchSide; ++g) {
        const uint8_t* base = copy + kDataOffset + kGroupBytes * g;
        uint16_t w[6];
        for (int i = 0; i < 6; ++i)
            w[i] = Word(base, i);
        uint16_t* row = patch + kPatchSide * g;
        if (form == kTenBitForm) {
            // The same pattern one word lower: the row's first two samples are not recorded.
            uint16_t s[8];
            Unpack3(0, w[0], w[1], s);
            Unpack3(w[2], w[3], w[4], s + 4);
            row[0] = row[1] = 0;
            row[2] = s[2];
            row[3] = s[3];
            std::memcpy(row + 4, s + 4, 4 * sizeof(uint16_t));
        } else {
            Unpack3(w[0], w[1], w[2], row);
            Unpack3(w[3], w[4], w[5], row + 4);
        }
    }
    return 0;
}

int32_t qlCompactIntegrateWhiteSample(int32_t sums[4], int32_t counts[4], const uint8_t* record, uint32_t key)
{
    uint16_t patch[kPatchSide * kPatchSide];
    qlCompactUnpackWhiteSample(record, key, patch);
    for (int c = 0; c < 4; ++c)
        sums[c] = counts[c] = 0;
    const int width = Word(record, 1), height = Word(record, 2);
    const int colPhase = Word(record, 3), rowPhase = Word(record, 4);
    const bool ten = Word(record, 5) == kTenBitForm;
    // The patch is read with a stride of its width: it must lie within the 64 samples.
    if (width <= 0 || height <= 0 || width * height > kPatchSide * kPatchSide)
        return QL_RAW_BAD_SETTING;
    const int rows = ten && height > kTenBitRows ? kTenBitRows : height;
    const int black = ten ? kBlack10 : kBlack12;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < width; ++c) {
            const int k = qlAwbChannel(r + rowPhase, c + colPhase);
            const int32_t v = int32_t(patch[r * width + c]) - 4 * int32_t(Word(record, black + k));
            sums[k] += v < 0 ? 0 : v;
            ++counts[k];
        }
    if (ten)
        for (int c = 0; c < 4; ++c)
            counts[c] = counts[c] * 3 / 8;
    for (int c = 0; c < 4; ++c)
        if (counts[c] == 0)
            return QL_RAW_BAD_SETTING;
    return 0;
}
