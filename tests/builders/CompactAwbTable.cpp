#include "CompactAwbTable.h"

#include <cmath>

#include "VkfAwbTable.h"

namespace {

using namespace awbtestcamera;

// Where this layout keeps the preset record that the light-source list names by its position
// in the reference layout (none for types 9-11 and flash light code 140).
int RecordWord(int reference)
{
    if (reference >= 48 && reference < 76)
        return reference - 8;  // auto A and B at 40 and 44, types 1-5 from 48
    if (reference >= 88 && reference < 116)
        return reference - 20;  // flash light codes 1, 135, 133, other, 134, 137, 138 from 68
    return -1;
}

// The rows of colour values 8 to 21 of the normal set: value 8 + v of point p at row v + p.
constexpr int kColourRows[14] = {613, 619, 625, 553, 547, 565, 559, 571, 577, 583, 589, 595, 601, 607};
constexpr int kAlternative = 132;  // the alternative set lies this many words later

}  // namespace

CompactAwbTestTable::CompactAwbTestTable(uint16_t blackLevel)
{
    using P = CompactAwbTestTable;
    // Locus reference points: P1 and P2 at the locus ends 800 above it, P0 at the origin.
    Set(21, 800), Set(22, 800), Set(23, 0), Set(24, 0), Set(25, -800), Set(26, 800);
    // Level offsets at exposure levels 0, 32, 64 and 96: the black level in quartered samples.
    for (int word = 35; word <= 38; ++word)
        Set(word, blackLevel / 4);
    // Four locus segments of eight words from 96: slope and intercept 0; the breakpoints at 109,
    // 117 and 125 are the lower x of segments 1 to 3.
    for (int k = 0; k < 4; ++k)
        Set(96 + 8 * k + 5, kLocusX[k]);
    // Twelve zones of five words from 128 and, for a flash, from 188: word 3 the upper x bound,
    // word 4 the lower.
    for (int first : {128, 188})
        for (int g = 0; g < 12; ++g) {
            Set(first + 5 * g + 3, g <= 10 ? kZoneBounds[g] : kLocusX[4]);
            Set(first + 5 * g + 4, g >= 1 ? kZoneBounds[g - 1] : kLocusX[0]);
        }
    // x limits of the integration, the clamp and the flash (plain x), and the clamp's cap.
    for (int word : {280, 281, 282, 283, 284, 285, 286, 294, 296, 297, 298, 299, 300, 301, 302, 310, 316, 317})
        Set(word, -kRange);
    for (int word : {287, 288, 289, 290, 291, 292, 293, 295, 303, 304, 305, 306, 307, 308, 309, 311, 312, 318, 319})
        Set(word, kRange);
    // Level points, each pair rising from 0 to 100.
    for (int word : {342, 344, 346, 348, 366, 368, 387, 446, 456, 458, 460, 784, 788, 808})
        Set(word + 1, 100);
    Set(781, 100);
    // Band distances of the integration and the clamp, and the flash bands, as locus positions.
    for (int word = 394; word <= 419; ++word)
        Set(word, P::Position(kAwbTestBand));
    Set(792, P::Position(kAwbTestBand));
    Set(793, P::Position(kAwbTestBand));
    // The clamp's lower band x points.
    Set(420, P::Position(-800)), Set(421, P::Position(-400)), Set(422, P::Position(400)), Set(423, P::Position(800));
    // Zone weights 1024 everywhere, the curve's points at the locus points.
    for (int word = 448; word <= 455; ++word)
        Set(word, 1024);
    for (int k = 0; k < 5; ++k)
        Set(462 + k, P::Position(kLocusX[k]));
    // Colour-temperature points: x (as positions) falling as the temperature rises; no partial
    // correction of warm light.
    for (int i = 0; i < 6; ++i) {
        Set(467 + i, P::Position(kTemperatureX[i]));
        Set(473 + i, kTemperatures[i]);
    }
    Set(479, -32768);
    // Colour sets at the temperature points, the same at every point and in both sets: the
    // standard colour matrix, unit chroma gains, no hue mixing, luminance weights 77, 151, 28.
    const int matrix[8] = {717, 113, 307, 205, 113, 399, -307, -911};
    const int values[14] = {32, -512, 0, 128, 128, 128, 128, 0, 0, 0, 0, 77, 151, 28};
    for (int p = 0; p < 6; ++p) {
        // The colour points ascend in x.
        Set(487 + p, P::Position(kTemperatureX[5 - p]));
        Set(493 + p, P::Position(kTemperatureX[5 - p]));
        for (int set : {0, kAlternative}) {
            for (int v = 0; v < 8; ++v)
                Set(set + 499 + 8 * p + v, matrix[v]);
            for (int v = 0; v < 14; ++v)
                Set(set + kColourRows[v] + p, values[v]);
        }
    }
    // Zone ranges 0 ... 11 of auto, types 1-5 and the flash.
    for (int word = 765; word <= 777; word += 2) {
        Set(word, 0);
        Set(word + 1, 11);
    }
    Set(783, kAwbTestBand);  // the low-light cap above the locus, a plain distance
    Set(810, 1024), Set(811, 1024), Set(812, 1024), Set(813, 1024);  // the whole area
    for (int c = 0; c < 4; ++c)
        Set(814 + c, 256);  // channel factors 1
    Set(822, 100), Set(823, 1024);  // low-light weights: full at no distance, none from 100
    // Presets: the gains that make a grey under each light source neutral.
    setAwbTestPresets(*this, &RecordWord);
}

std::vector<uint8_t> CompactAwbTestTable::Block() const
{
    return awbTestBlock(w.data(), w.size());
}
