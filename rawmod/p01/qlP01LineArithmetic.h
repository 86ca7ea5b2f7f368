// The point operations of the develop paths, one call per line of 16-bit samples: white-balance
// gains on the mosaic, clamps, the level gain and look-ups of the sharpening signal, the tone
// look-ups, the chroma operations, the four-to-three colour matrix and the interleaving of lines.
// Sums are signed 32-bit; a result without a stated clamp keeps its low 16 bits; "toward zero"
// is the integer division of a signed value by a power of two.
#pragma once

#include <stdint.h>

namespace p01 {

// The channel of the sample at row r, column c of the mosaic (2, 3 / 1, 0 in each 2 x 2 cell);
// gains, black levels and sums are indexed by it.
inline int VkfPlay_ChannelAt(uint32_t row, uint32_t column)
{
    static constexpr int kMap[4] = {2, 3, 1, 0};
    return kMap[(row & 1) * 2 + (column & 1)];
}

// The entries of the sharpening, chroma-limit and tone tables, and of the level tables.
constexpr int32_t kSignalTableEntries = 8192;
constexpr int32_t kLevelTableEntries = 1024;

// Output kind of a develop without sharpening.
constexpr uint8_t kOutputKindPlain = 0x87;
// Output kind of the 16-bit picture of the 8-bit kind: the same tone, chroma and sharpening, each
// sample kept at 16 bits where the 8-bit kind keeps its top 8.
constexpr uint8_t kOutputKindSixteen = 7;

struct VkfPlay_CrossMix {
    int32_t k[4];
};

struct VkfPlay_ColourMatrix {
    int16_t m[12];  // three rows of four
};

// v = ((v x gain[channel]) >> 9) + 256, the product unsigned 32-bit. Status 0.
void VkfPlay_ApplyWbGains(uint16_t* line, uint16_t length, uint32_t row, const int32_t gains[4], int32_t* status);
void VkfPlay_AddClamp(int16_t* destination, const int16_t* source, uint16_t length, int16_t high, int16_t low);
void VkfPlay_Clamp(int16_t* line, uint16_t length, int16_t high, int16_t low);
// The offset is subtracted in 16 bits (wrapping) before the clamp.
void VkfPlay_SubtractClamp(int16_t* line, uint16_t length, int16_t high, int16_t low, int16_t offset);
// The sharpening signal weighed by the level's entry of the table, negative results scaled again;
// all zero for the plain output kind or when disabled.
void VkfPlay_LevelGain(int16_t* signal, const uint16_t* level, uint16_t length, const int16_t* table,
                       uint16_t tableLength, uint8_t outputKind, int32_t negativeScale, int32_t enable);
// v = sign(v) x table[|v|], |v| taken at most 8191 (the table has 8192 entries).
void VkfPlay_OddLookup(int16_t* signal, uint16_t length, const int16_t* table);
void VkfPlay_LookupUnsigned(uint16_t* line, uint16_t length, const uint16_t* table, uint16_t highest);
void VkfPlay_LookupSigned(int16_t* line, uint16_t length, const int16_t* table, int16_t highest, int16_t offset);
// Both chroma samples scaled by the gain (1/1024) of their larger magnitude (at most 8191).
void VkfPlay_ChromaLimit(int16_t* first, int16_t* second, uint16_t length, const int16_t* table);
void VkfPlay_ChromaScale(int16_t* first, int16_t* second, int32_t length, int32_t secondGain, int32_t firstGain);
void VkfPlay_ChromaCrossMix(int16_t* a, int16_t* b, uint16_t length, const VkfPlay_CrossMix& mix);
// Chroma reduced by the highlight table's entry of the level, bright levels (300 and above)
// spread radius samples to each side first. work holds length samples.
void VkfPlay_HighlightChromaSuppress(int16_t* first, int16_t* second, const uint16_t* level, uint16_t* work,
                                     uint16_t length, uint16_t radius, const int16_t* table, int32_t firstGain,
                                     int32_t secondGain);
// outA = row 0, outB = row 2, outC = row 1 of the matrix, each sum >> 10, unclamped.
void VkfPlay_ColourMatrix4to3(const uint16_t* in0, const uint16_t* in1, const uint16_t* in2, const uint16_t* in3,
                              int16_t* outA, int16_t* outB, int16_t* outC, uint16_t length,
                              const VkfPlay_ColourMatrix& matrix);
// Operation "D": each sample divided by the factor (unsigned, or signed toward zero); "U": times
// the factor; both kept to 16 bits. Any other operation leaves the destination as it is. The
// destination may be the source.
void VkfPlay_ScaleUnsigned(uint16_t* destination, const uint16_t* source, int16_t factor, char operation,
                           uint16_t count);
void VkfPlay_ScaleSigned(int16_t* destination, const int16_t* source, int16_t factor, char operation,
                         uint16_t count);
// destination[i x k + c] = lines[c][i].
void VkfPlay_InterleaveLines(const uint16_t* const* lines, uint16_t length, uint16_t k, uint16_t* destination);
// The first (count / 2) x 2 samples; an odd count leaves the destination's last sample as it was.
void VkfPlay_CopySamplePairs(const uint16_t* source, uint16_t* destination, uint16_t count);

}  // namespace p01
