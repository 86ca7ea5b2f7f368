#include "VkfAwbTable.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace awbtestcamera;

void ZoneGroups(AwbTestTable& t, int first)
{
    for (int g = 0; g < 12; ++g) {
        const int base = first + 5 * g;
        t.Set(base, g < 11 ? g + 1 : -1);
        t.Set(base + 1, g - 1);
        t.Set(base + 2, 0);
        t.Set(base + 3, g <= 10 ? kZoneBounds[g] : kLocusX[4]);
        t.Set(base + 4, g >= 1 ? kZoneBounds[g - 1] : kLocusX[0]);
    }
}

}  // namespace

AwbTestTable::AwbTestTable()
{
    // Identity transform around the origin.
    Set(44, 4096);
    Set(47, 4096);
    for (int c = 0; c < 4; ++c)
        Set(892 + c, 256);
    for (int k = 0; k < 5; ++k)
        Set(478 + k, kLocusX[k]);  // reference locus y (483-487) stays 0
    // Locus segments: level lines at y = 0.
    for (int k = 0; k < 4; ++k) {
        const int base = 120 + 8 * k;
        Set(base, k < 3 ? k + 1 : -1);
        Set(base + 1, k - 1);
        Set(base + 4, kLocusX[k + 1]);
        Set(base + 5, kLocusX[k]);
    }
    // x ranges: integration, clamping and flash, for auto and every type.
    for (int word : {304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 324, 326, 327, 328, 329, 330, 331, 332, 333,
                     334, 335, 346, 349, 352, 353, 356, 357})
        Set(word, -kRange);
    for (int word : {314, 315, 316, 317, 318, 319, 320, 321, 322, 323, 325, 336, 337, 338, 339, 340, 341, 342, 343,
                     344, 345, 347, 348, 350, 351, 354, 355, 358, 359})
        Set(word, kRange);
    Set(387, 100);
    Set(389, 100);
    Set(407, 100);
    Set(409, 100);
    // Bands above and below the locus.
    for (int word = 434; word <= 459; ++word)
        Set(word, kAwbTestBand);
    for (int word = 945; word <= 956; ++word)
        Set(word, kAwbTestBand);
    for (int word : {868, 869, 880, 881})
        Set(word, kAwbTestBand);
    Set(460, -800);
    Set(461, -400);
    Set(462, 400);
    Set(463, 800);
    ZoneGroups(*this, 152);
    ZoneGroups(*this, 212);
    // Zone ranges 0 ... 11 for every type, plain and flash, and the inner-window additions.
    for (int word : {835, 837, 839, 841, 843, 845, 847, 849, 851, 853, 921, 923, 925, 927, 929, 931, 963, 965, 967,
                     969, 971, 973}) {
        Set(word, 0);
        Set(word + 1, 11);
    }
    // Zone weights 1024 everywhere.
    for (int word = 490; word <= 497; ++word)
        Set(word, 1024);
    for (int k = 0; k < 5; ++k)
        Set(504 + k, kLocusX[k]);
    Set(499, 100);
    Set(501, 100);
    Set(503, 100);
    // Temperature points: x falling as the temperature rises.
    for (int i = 0; i < 6; ++i) {
        Set(509 + i, kTemperatureX[i]);
        Set(515 + i, kTemperatures[i]);
    }
    Set(521, -32768);  // no partial correction of warm light
    // The grid covers the whole integration area.
    Set(887, 100);
    // Colour tables, the same at every temperature point and in both sets: the standard
    // colour matrix, unit chroma gains, no hue mixing, and the luminance weights 77, 151, 28.
    const int matrix[8] = {717, 113, 307, 205, 113, 399, -307, -911};
    // Rows of P8 ... P21 of the normal and the alternative set, and their values.
    const int rowsNormal[14] = {655, 661, 667, 595, 589, 607, 601, 613, 619, 625, 631, 637, 643, 649};
    const int rowsAlternative[14] = {787, 793, 799, 727, 721, 739, 733, 745, 751, 757, 763, 769, 775, 781};
    const int values[14] = {32, -512, 0, 128, 128, 128, 128, 0, 0, 0, 0, 77, 151, 28};
    for (int t = 0; t < 6; ++t) {
        for (int v = 0; v < 8; ++v) {
            Set(541 + 8 * t + v, matrix[v]);
            Set(673 + 8 * t + v, matrix[v]);
        }
        for (int v = 0; v < 14; ++v) {
            Set(rowsNormal[v] + t, values[v]);
            Set(rowsAlternative[v] + t, values[v]);
        }
    }
    // The flash point, which takes the place of the first temperature point when the flash
    // fired with light code 1: the same values (P0 ... P7, then P8 ... P10 at 824 ... 826, P11 at
    // 814, P12 at 813, P13 at 816, P14 at 815, P15 ... P21 at 817 ... 823).
    for (int v = 0; v < 8; ++v)
        Set(805 + v, matrix[v]);
    const int flashWords[14] = {824, 825, 826, 814, 813, 816, 815, 817, 818, 819, 820, 821, 822, 823};
    for (int v = 0; v < 14; ++v)
        Set(flashWords[v], values[v]);
    // Presets: each record holds the gains that make a grey under its light source neutral.
    setAwbTestPresets(*this, [](int reference) { return reference; });
}

const std::vector<AwbTestLightSource>& awbTestLightSources()
{
    static const std::vector<AwbTestLightSource> sources = {
        {"auto A", 48, 500, 0},
        {"auto B", 52, -450, 0},
        {"type 1", 56, -100, 0},
        {"type 2", 60, -300, 0},
        {"type 3", 64, -200, 10},
        {"type 4", 68, 350, 0},
        {"type 5", 72, 120, -70},
        {"type 9", 76, 0, -70},
        {"type 10", 80, -150, -60},
        {"type 11", 84, 250, -40},
        {"flash, light code 1", 88, -150, 20},
        {"flash, light code 135", 92, -120, 0},
        {"flash, light code 133", 96, -180, 10},
        {"flash, other light codes", 100, -100, 30},
        {"flash, light code 134", 104, -220, 0},
        {"flash, light code 137", 108, -60, -20},
        {"flash, light code 138", 112, -250, 10},
        {"flash, light code 140", 116, -130, -30},
        {"temperature point 0", -1, kTemperatureX[0], 0},
        {"temperature point 1", -1, kTemperatureX[1], 0},
        {"temperature point 2", -1, kTemperatureX[2], 0},
        {"temperature point 3", -1, kTemperatureX[3], 0},
        {"temperature point 4", -1, kTemperatureX[4], 0},
        {"temperature point 5", -1, kTemperatureX[5], 0},
    };
    return sources;
}

std::array<double, 4> awbTestLevels(int x, int y)
{
    return {1 - y / 2048.0, 1 + (y + 2 * x) / 2048.0, 1 + (y - 2 * x) / 2048.0, 1 - y / 2048.0};
}

std::array<double, 3> awbTestResponse(int x, int y)
{
    const std::array<double, 4> level = awbTestLevels(x, y);
    const double top = std::max({level[0], level[1], level[2]});
    return {level[1] / top, level[0] / top, level[2] / top};
}

AwbTestTable AwbTestTable::ForSensor(int width, int height, uint16_t blackLevel)
{
    AwbTestTable t;
    // Unit row v is sensor row (v / 2) 5 + v mod 2 + 2: from row 2, as many whole pairs of
    // unit rows as the sensor holds.
    t.Set(882, 0);
    t.Set(883, 0);
    t.Set(884, width);
    t.Set(885, (height - 3) / 5 * 2);
    for (int w = 39; w <= 42; ++w)
        t.Set(w, blackLevel / 4);
    return t;
}

AwbTestTable AwbTestTable::ForSensorRows(int width, int height, uint16_t blackLevel)
{
    AwbTestTable t = ForSensor(width, height, blackLevel);
    t.Set(885, height / 4 * 4);
    return t;
}

std::vector<uint8_t> AwbTestTable::BlockWithout(int first, int count) const
{
    AwbTestTable moved;
    moved.w.fill(0);
    for (size_t i = 0; i < w.size(); ++i) {
        const int at = int(i) < first ? int(i) : int(i) - count;
        if (int(i) < first || int(i) >= first + count)
            moved.w[size_t(at)] = w[i];
    }
    return moved.Block();
}

std::vector<uint8_t> AwbTestTable::Block() const
{
    return awbTestBlock(w.data(), w.size());
}

std::vector<uint8_t> awbTestBlock(const int16_t* words, size_t count)
{
    std::vector<uint8_t> b(4096);
    for (size_t i = 0; i < count && 2 * i + 1 < b.size(); ++i) {
        b[2 * i] = uint8_t(uint16_t(words[i]));
        b[2 * i + 1] = uint8_t(uint16_t(words[i]) >> 8);
    }
    return b;
}

