#include "LocusAwbTable.h"

#include <cmath>

#include "VkfAwbTable.h"

namespace {

using namespace awbtestcamera;

// Where this layout keeps the preset record that the light-source list names by its position
// in the reference layout (none for types 9-11 and flash light code 140).
int RecordWord(int reference)
{
    if (reference >= 48 && reference < 76)
        return reference - 4;  // auto A and B at 44 and 48, types 1-5 from 52
    if (reference >= 88 && reference < 116)
        return reference - 16;  // flash light codes 1, 135, 133, other, 134, 137, 138 from 72
    return -1;
}

}  // namespace

LocusAwbTestTable::LocusAwbTestTable(int sensorWidth, int integrationRows, uint16_t blackLevel)
{
    using P = LocusAwbTestTable;
    Set(21, kP1[0]), Set(22, kP1[1]), Set(23, kP0[0]), Set(24, kP0[1]), Set(25, kP2[0]), Set(26, kP2[1]);
    for (int word = 39; word <= 42; ++word)
        Set(word, blackLevel / 4);
    for (int c = 0; c < 4; ++c)
        Set(860 + c, 256);  // channel factors 1
    // Four locus segments of 8 words from 100: links, slope 0 and offset 0, the x span.
    for (int k = 0; k < 4; ++k) {
        const int base = 100 + 8 * k;
        Set(base, k < 3 ? k + 1 : -1);
        Set(base + 1, k - 1);
        Set(base + 4, kLocusX[k + 1]);
        Set(base + 5, kLocusX[k]);
    }
    // Two sets of twelve zones (five words each) from 132 and 192.
    for (int first : {132, 192})
        for (int g = 0; g < 12; ++g) {
            const int base = first + 5 * g;
            Set(base, g < 11 ? g + 1 : -1);
            Set(base + 1, g - 1);
            Set(base + 3, g <= 10 ? kZoneBounds[g] : kLocusX[4]);
            Set(base + 4, g >= 1 ? kZoneBounds[g - 1] : kLocusX[0]);
        }
    // x limits (plain x, not positions): minima and maxima of the integration, the clamp and the
    // flash, for auto and types 1-5.
    for (int word : {284, 285, 286, 287, 288, 289, 290, 298, 300, 301, 302, 303, 304, 305, 306, 314, 320, 321})
        Set(word, -kRange);
    for (int word : {291, 292, 293, 294, 295, 296, 297, 299, 307, 308, 309, 310, 311, 312, 313, 315, 316, 322, 323})
        Set(word, kRange);
    Set(355, 100);  // the scene-level interpolation x of the integration minimum and maximum,
    Set(357, 100);
    Set(375, 100);  // and of the clamp's
    Set(377, 100);
    // Band distances of the integration and the clamp, the flash bands, as locus positions.
    for (int word = 402; word <= 427; ++word)
        Set(word, P::Position(kAwbTestBand));
    Set(836, P::Position(kAwbTestBand));
    Set(837, P::Position(kAwbTestBand));
    // The clamp's lower band x points, as locus positions.
    Set(428, P::Position(-800)), Set(429, P::Position(-400)), Set(430, P::Position(400)), Set(431, P::Position(800));
    // Zone weights 1024 everywhere, the curve's x points at the locus points.
    for (int word = 458; word <= 465; ++word)
        Set(word, 1024);
    Set(467, 100), Set(469, 100), Set(471, 100);
    for (int k = 0; k < 5; ++k)
        Set(472 + k, P::Position(kLocusX[k]));
    // Colour-temperature points: x (as positions) falling as the temperature rises.
    for (int i = 0; i < 6; ++i) {
        Set(477 + i, P::Position(kTemperatureX[i]));
        Set(483 + i, kTemperatures[i]);
    }
    Set(489, -32768);  // no partial correction of warm light
    // Zone ranges 0 ... 11: auto, the inner-window words, types 1-5 and the flash.
    for (int word : {803, 805, 807, 809, 811, 813, 815, 817, 819}) {
        Set(word, 0);
        Set(word + 1, 11);
    }
    // Integration: the sensor area, the grid over the whole of it.
    Set(850, 0), Set(851, 0), Set(852, sensorWidth), Set(853, integrationRows);
    Set(855, 100);
    // Colour tables, the same at every temperature point and in both sets: the standard colour
    // matrix, unit chroma gains, no hue mixing, luminance weights 77, 151, 28; and the flash
    // point with the same values.
    const int matrix[8] = {717, 113, 307, 205, 113, 399, -307, -911};
    const int rowsNormal[14] = {623, 629, 635, 563, 557, 575, 569, 581, 587, 593, 599, 605, 611, 617};
    const int rowsAlternative[14] = {755, 761, 767, 695, 689, 707, 701, 713, 719, 725, 731, 737, 743, 749};
    const int values[14] = {32, -512, 0, 128, 128, 128, 128, 0, 0, 0, 0, 77, 151, 28};
    for (int t = 0; t < 6; ++t) {
        for (int v = 0; v < 8; ++v) {
            Set(509 + 8 * t + v, matrix[v]);
            Set(641 + 8 * t + v, matrix[v]);
        }
        for (int v = 0; v < 14; ++v) {
            Set(rowsNormal[v] + t, values[v]);
            Set(rowsAlternative[v] + t, values[v]);
        }
    }
    for (int v = 0; v < 8; ++v)
        Set(773 + v, matrix[v]);
    const int flashWords[14] = {792, 793, 794, 782, 781, 784, 783, 785, 786, 787, 788, 789, 790, 791};
    for (int v = 0; v < 14; ++v)
        Set(flashWords[v], values[v]);
    // Presets: the gains that make a grey under each light source neutral.
    setAwbTestPresets(*this, &RecordWord);
}

std::vector<uint8_t> LocusAwbTestTable::Block() const
{
    return awbTestBlock(w.data(), w.size());
}
