#include "Ec140DevelopTables.h"

namespace rawtest {

namespace {

constexpr uint32_t kFirstSet = 74, kSetBytes = 184;

// The EC140 sharpening parameter set 0, in offset order from +0.
constexpr int kSet0Head[10] = {1, 11, 2048, 5, 6, 0, 0, 2, 4, 1};
constexpr int kHorizontalCurve0[8] = {5, 4, 10, 5, 5, 45, 8, 27};
constexpr int kHorizontalCurve1[8] = {8, 4, 10, 5, 5, 16, 8, 9};
constexpr int kVerticalCurve[8] = {16, 2, 16, 4, 3, 37, 8, 12};
constexpr int kWideCurve[8] = {15, 2, 28, 7, 2, 36, 8, 9};
constexpr int kAFilterCurve[8] = {3, 8, 4, 4, 0, 4, 0, 4};
constexpr int kFirstGainRecord[12] = {550, 31, 9, 1, 1, 3, 0, 245, 82, 0, 2, 0};
constexpr int kSecondGainRecord[12] = {480, 27, 10, 2, 1, 3, 0, 240, 95, 15, 0, 0};
constexpr int kBrightnessCurve[8] = {48, 18, 121, 93, 5, 7, 15, 15};
constexpr int kCoringReduction[4] = {1, 255, 2, 4};
// Variant 2 of every group.
constexpr int kVariant2Curve20[8] = {8, 0, 20, 0, 0, 59, 0, 0};
constexpr int kVariant2Curve36[8] = {3, 4, 10, 5, 5, 45, 8, 27};
constexpr int kVariant2Curve68[8] = {42, 0, 20, 0, 0, 37, 0, 0};

// First amounts of the sharpness rows at full size, 2048, 1024 and 512 (the second is 32).
constexpr int kEc140FirstAmounts[11][4] = {
    {20, 16, 5, 3},   {36, 28, 9, 5},    {50, 40, 12, 8},   {68, 54, 16, 10},  {82, 65, 20, 12},  {96, 76, 23, 14},
    {112, 89, 27, 17}, {128, 102, 31, 19}, {147, 117, 35, 22}, {166, 132, 40, 25}, {187, 149, 45, 28},
};
constexpr int kEc137FirstAmounts[11][4] = {
    {0, 0, 0, 0},      {48, 16, 5, 3},    {96, 32, 10, 6},    {56, 44, 13, 8},    {80, 64, 19, 12},   {96, 76, 23, 14},
    {112, 89, 27, 17}, {128, 102, 31, 19}, {147, 117, 35, 22}, {166, 132, 40, 25}, {215, 172, 52, 32},
};

// Colour-style records 0 to 15.
constexpr int kColourStyles[16][8] = {
    {165, 8, 15, 60, 165, 85, 23, 1}, {155, 8, 15, 60, 150, 85, 23, 1}, {140, 8, 15, 60, 130, 85, 23, 1},
    {120, 8, 15, 60, 110, 85, 26, 1}, {100, 4, 9, 60, 90, 85, 10, 1},   {80, 4, 9, 60, 70, 85, 15, 1},
    {190, 8, 15, 60, 190, 85, 23, 1}, {220, 8, 15, 60, 210, 85, 23, 1}, {240, 8, 15, 60, 230, 85, 23, 1},
    {260, 8, 15, 60, 250, 85, 23, 1}, {280, 8, 15, 60, 270, 85, 23, 1}, {220, 8, 15, 60, 210, 85, 23, 1},
    {140, 8, 15, 60, 130, 85, 23, 1}, {165, 8, 15, 60, 165, 85, 23, 1}, {180, 8, 15, 60, 170, 85, 23, 1},
    {0, 8, 11, 255, 0, 255, 0, 0},
};

// The luminance-mix curve of colour effect 0; the kit's cameras carry it in all sixteen slots.
constexpr int kMixCurve[38] = {92,  0,   415, -111, 0, 0, 60,   506, -97, 1,  0,   120, 524, -51, 2, 0, 168, 339, -33,
                               2,   0,   210, 311,  -19, 3, 0,  1340, 239, 153, -12, 3,   0,   1600, 247, 46, 0, 0, 1};

constexpr int kPlainCompensation[12] = {3, 50, 31, 13, 2, 0, 3, 50, 6, 13, 5, 1};

void putAmountRows(KitTableImage& t, const int (&first)[11][4])
{
    for (uint32_t n = 0; n < 11; ++n)
        for (uint32_t s = 0; s < 4; ++s)
            t.put(5576 + 16 * n + 4 * s, {first[n][s], 32});
}

}  // namespace

KitTableImage ec140KitTable(uint16_t tableId)
{
    KitTableImage t(tableId, 1, 5788);
    // Demosaicing, filter and A-filter settings.
    t.put(8, {1});             // the colour low-pass takes the 7-tap kernel
    t.put(16, {1});            // green exchange on
    t.put(22, {384});          // green exchange threshold
    t.put(24, {7, 31, 0});     // A-filter weight ramp shift and threshold, level scaling on
    t.put(30, {5, 16, 0});     // demosaicing weight ramp shift and threshold, level scaling on
    t.put(68, {817, 28, 58});  // A-filter green kernel, the two vertical low-pass kernels
    // Luminance mixing: pre-mix detail gain and reduction, pedestals, effect-4 weights, curves.
    t.put(60, {5, 0});
    t.put(4846, {512, 512, 512});
    t.put(4860, {384, 384, 384});
    t.put(5284, {86, 131, 40});
    for (uint32_t k = 0; k < 16; ++k)
        t.put(3100 + 80 * k, kMixCurve);
    // Chroma suppression: dark curve type, slope codes, knee, the three ramp groups, offsets.
    t.put(4500, {3, 1, 8, 11, 65, 0, 1023, 0});
    t.put(4516, {560, 400, 4, 8, 12, 75});
    t.put(4528, {900, 710, 6, 7, 6, 116});
    t.put(4540, {750, 650, 4, 6, 6, 105});
    t.put(4560, {32, 32, 32, 1});
    // Tone curve: lower bound, nine segments {e, g, f, h, d, c} and the boundaries B1, B5 to B7.
    t.put(4380, {-128});
    t.put(4382, {-47, 189, 3, 0, 0, 0});
    t.put(4394, {92});
    t.put(4396, {0, 195, 31, 0, 0, 0});
    t.put(4408, {39, 479, -80, 0, 1, 0});
    t.put(4420, {98, 552, -62, 0, 2, 0});
    t.put(4432, {147, 328, -20, 0, 2, 0});
    t.put(4444, {193, 427, -27, 0, 3, 0});
    t.put(4456, {1330});
    t.put(4458, {232, 26, 1, 0, 0, 0});
    t.put(4470, {1500});
    t.put(4472, {241, 224, -13, 0, 3, 0});
    t.put(4484, {1800});
    t.put(4486, {255, 65, -2, 0, 2, 0});
    for (uint32_t n = 0; n < 16; ++n)
        t.put(4570 + 16 * n, kColourStyles[n]);
    // Channel offsets, those of colour effect 4, and its hue mixing words.
    t.put(4826, {64, 64, 64, 64, 160, 255, 0, 0, 0, 0});
    // Sixteen sharpening sets: four groups g of four variants j.
    for (uint32_t k = 0; k < 16; ++k) {
        const uint32_t at = kFirstSet + kSetBytes * k;
        const int g = int(k / 4), j = int(k % 4);
        const int amount = j == 0 ? 128 - 16 * g : j == 1 ? 166 - 16 * g : 96 - 16 * g;
        t.put(at, kSet0Head);
        t.put(at + 20, j == 2 ? kVariant2Curve20 : kHorizontalCurve0);
        t.put(at + 36, j == 2 ? kVariant2Curve36 : kHorizontalCurve1);
        t.put(at + 52, kVerticalCurve);
        t.put(at + 68, j == 2 ? kVariant2Curve68 : kWideCurve);
        t.put(at + 84, kAFilterCurve);
        t.put(at + 100, kFirstGainRecord);
        t.put(at + 124, {amount});
        t.put(at + 126, kSecondGainRecord);
        t.put(at + 150, {amount, 1, 2, 0});
        t.put(at + 158, kBrightnessCurve);
        t.put(at + 174, {32 + 10 * g});
        t.put(at + 176, kCoringReduction);
        if (tableId == 312)
            t.put(at + 158, {42, 12, 115, 87});
    }
    putAmountRows(t, kEc140FirstAmounts);
    // Luminance aperture correction: excess and main gains, the knee, its curve and gain record.
    t.put(3020, {768, 1024, 256, 0, 2048, 819});
    t.put(3032, {10, 9, 8, 9, 12, 10, 8, 12});
    t.put(3048, {440, 27, 7, 2, 1, 3, 0, 200, 95, 15, 0, 0, 128});
    // Noise reduction: level 0 off, level n of strength n.
    t.put(5290, {0, 5, 100, 380, 0, 17, 17, 4096, 100, 180, 140, 220, 0});
    for (int n = 1; n <= 10; ++n)
        t.put(5290 + 26 * uint32_t(n), {1, 5, 100, 380, 1, 17, 17, 1024, 100, 180, 140, 220, n});
    // Luminance compensation records and the full-size amount offsets by shot word 10.
    for (uint32_t at : {4874u, 4898u, 5162u, 5186u})
        t.put(at, kPlainCompensation);
    t.put(4922, {3, 50, 50, 14, 9, 2, 3, 50, 0, 4, 3, 2});
    t.put(5138, {3, 50, 50, 14, 9, 2, 3, 50, 6, 6, 5, 2});
    t.put(5754 + 4 * 7, {8});
    t.put(5754 + 4 * 8, {32});
    return t;
}

KitTableImage ec139KitTable()
{
    KitTableImage t = ec140KitTable(320);
    t.setHeader(313, 1);
    t.put(22, {0});
    t.put(24, {5, 16});
    t.put(60, {8});
    for (uint32_t k = 0; k < 16; ++k) {
        const uint32_t at = kFirstSet + kSetBytes * k;
        t.put(at + 84, {5, 4, 10, 5, 5, 45, 8, 27});
        t.put(at + 158, {36, 6, 98, 78, 4, 5, 14});
    }
    t.put(3020, {576});
    t.put(3028, {4096});
    t.put(3032, {5, 11, 10, 14, 14, 21, 8, 33});
    t.put(3048, {480});
    t.put(3052, {10});
    t.put(3062, {240});
    t.put(4550, {95});
    t.put(4570, {180});
    t.put(4578, {170});
    t.put(4586, {160});
    t.put(4666, {200});
    t.put(4778, {180});
    t.put(4786, {170});
    return t;
}

KitTableImage ec137KitTable()
{
    // The line's tuning in the words the shared stages read, in a table of 5752 bytes ...
    KitTableImage t = ec140KitTable(320);
    t.setHeader(311, 1);
    t.resize(5752);
    // ... with the camera's own sharpening sets, luminance aperture records and amount rows.
    constexpr int kA[8] = {5, 4, 10, 5, 5, 45, 8, 27}, kA2[8] = {8, 0, 20, 0, 0, 59, 0, 0};
    constexpr int kB[8] = {5, 4, 10, 5, 5, 16, 8, 9}, kB2[8] = {10, 4, 10, 5, 5, 45, 8, 27};
    constexpr int kR[8] = {17, 2, 28, 7, 2, 36, 8, 9}, kR2[8] = {42, 0, 20, 0, 0, 37, 0, 0};
    constexpr int kMultiplier[16] = {128, 166, 96, 96, 112, 150, 80, 80, 96, 134, 64, 64, 80, 118, 48, 48};
    constexpr int kScale[4] = {32, 42, 52, 62};
    for (uint32_t k = 0; k < 16; ++k) {
        const uint32_t at = kFirstSet + kSetBytes * k;
        const bool v2 = k % 4 == 2;
        t.put(at, {1, 11, 2048, 5, 6, 0, 0, 2, 4, 1});
        t.put(at + 20, v2 ? kA2 : kA);
        t.put(at + 36, v2 ? kB2 : kB);
        t.put(at + 52, {16, 2, 16, 4, 3, 37, 8, 12});
        t.put(at + 68, v2 ? kR2 : kR);
        t.put(at + 84, {5, 4, 10, 5, 5, 45, 8, 27});
        t.put(at + 100, {550, 31, 9, 1, 1, 3, 0, 245, 82, 0, 2, 0, kMultiplier[k]});
        t.put(at + 126, {480, 27, 10, 2, 1, 3, 0, 240, 95, 15, 0, 0, kMultiplier[k]});
        t.put(at + 152, {1, 2, 0});
        t.put(at + 158, {30, 11, 52, 12, 88, 5, 108, 4, kScale[k / 4]});
        t.put(at + 176, {1, 255, 2, 4});
    }
    t.put(3032, {5, 7, 10, 9, 9, 30, 8, 31});
    t.put(3048, {480, 27, 10, 2, 1, 3, 0, 240, 95, 15, 0, 0, 128});
    putAmountRows(t, kEc137FirstAmounts);
    return t;
}

}  // namespace rawtest
