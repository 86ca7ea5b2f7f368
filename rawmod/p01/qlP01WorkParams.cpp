/*
 * Translates the codes of a camera's parameter table and three user settings into the kernels,
 * shifts, gains and curve pointers that the later stages work with. Filter codes are looked up in
 * constant tables, and an unlisted filter code ends the derivation with P01_WB_FAILED. Some
 * results are copies while others point into the camera table, so that table must outlive the work
 * parameters and keep its contents. A failed derivation leaves the work parameters partly filled.
 */
#include "qlP01WorkParams.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "qlP01Status.h"
#include "qlP01TableBuilders.h"

namespace p01 {

namespace {

// One table row: the code that selects it, its taps and a shift that stays 0 for tables that list
// none.
template <size_t N>
struct Kernel {
    int16_t code;
    int32_t taps[N];
    int32_t shift = 0;
};

// A kernel of a code from its table; false when the table has no such code.
template <size_t N, size_t M>
bool pick(const Kernel<N> (&table)[M], int16_t code, int32_t (&taps)[N], int32_t* shift = nullptr)
{
    // Taps and shift are written on a match only, so an unknown code leaves both as they were.
    for (const Kernel<N>& k : table) {
        if (k.code != code)
            continue;
        std::copy(k.taps, k.taps + N, taps);
        if (shift)
            *shift = k.shift;
        return true;
    }
    return false;
}

// Each row sums to 32, as 4 - 16 + 56 - 16 + 4 does for code 24, so changing the code alters the
// sharpness but not the scale of flat areas.
constexpr Kernel<7> kPeaking[] = {
    {24, {0, 4, -16, 56, -16, 4, 0}},   {33, {0, 4, -20, 64, -20, 4, 0}},  {42, {0, 4, -24, 72, -24, 4, 0}},
    {55, {0, 4, -28, 80, -28, 4, 0}},   {98, {0, 8, -24, 64, -24, 8, 0}},  {111, {0, 8, -28, 72, -28, 8, 0}},
    {116, {0, 8, -32, 80, -32, 8, 0}},  {125, {0, 8, -36, 88, -36, 8, 0}}, {128, {0, 0, 0, 32, 0, 0, 0}},
    {255, {0, 0, 0, 32, 0, 0, 0}},
};

// Both rows sum to 128; a new row must do the same to keep the level.
constexpr Kernel<9> kWide[] = {{0, {4, 7, 18, 21, 28, 21, 18, 7, 4}}, {1, {0, 6, 16, 26, 32, 26, 16, 6, 0}}};
// These rows sum to 256, and those of the five-tap table below to 64.
constexpr Kernel<9> kChroma[] = {
    {0, {0, 0, 44, 40, 88, 40, 44, 0, 0}}, {1, {0, 0, 0, 128, 0, 128, 0, 0, 0}}, {3, {0, 0, 0, 0, 256, 0, 0, 0, 0}}};
constexpr Kernel<5> kSmoothing5[] = {
    {0, {11, 10, 22, 10, 11}}, {5, {0, 0, 64, 0, 0}}, {255, {0, 0, 64, 0, 0}}, {6, {0, 16, 32, 16, 0}}};

// Edge kernels A and C by mode; C differs from A in two taps of mode 1 and in the shifts of 255.
constexpr Kernel<7> kEdgeMode0[] = {
    {0, {0, -1, 0, 2, 0, -1, 0}, 3},    {4, {1, -2, -1, 4, -1, -2, 1}, 4}, {5, {1, -4, -1, 8, -1, -4, 1}, 5},
    {6, {-1, -2, 1, 4, 1, -2, -1}, 4},  {7, {-1, -4, 1, 8, 1, -4, -1}, 5}, {255, {0, 0, 0, 0, 0, 0, 0}, 4},
};
constexpr Kernel<7> kEdgeAMode1[] = {
    {0, {0, 0, -1, 2, -1, 0, 0}, 1},    {4, {0, 1, -4, 6, -4, 1, 0}, 2},   {5, {0, 1, -6, 10, -6, 1, 0}, 3},
    {6, {0, -1, 0, 2, 0, -1, 0}, 2},    {7, {0, -1, -2, 6, -2, -1, 0}, 3}, {255, {0, 0, 0, 0, 0, 0, 0}, 4},
};
constexpr Kernel<7> kEdgeCMode1[] = {
    {0, {0, 0, -1, 2, -1, 0, 0}, 1},    {4, {0, 1, -4, 6, -4, 1, 1}, 2},   {5, {0, 1, -6, 10, -6, 1, 0}, 3},
    {6, {0, -1, 0, 2, 0, -1, -1}, 2},   {7, {0, -1, -2, 6, -2, -1, 0}, 3}, {255, {0, 0, 0, 0, 0, 0, 0}, 3},
};
// The taps of each row cancel out, so a flat area gives 0 and only changes in level pass.
constexpr Kernel<7> kEdgeB[] = {
    {64, {0, 0, -1, 2, -1, 0, 0}, 0},  {68, {0, -1, -2, 6, -2, -1, 0}, 2}, {72, {0, -1, 0, 2, 0, -1, 0}, 1},
    {84, {0, 1, -6, 10, -6, 1, 0}, 2}, {88, {0, 1, -4, 6, -4, 1, 0}, 1},   {255, {0, 0, 0, 0, 0, 0, 0}, 2},
};
// Rows of both seven-tap smoothing tables sum to 256, so the two modes share one scale.
constexpr Kernel<7> kSmoothing7Mode0[] = {
    {0, {11, 32, 53, 64, 53, 32, 11}}, {11, {0, 0, 64, 128, 64, 0, 0}}, {20, {0, 16, 64, 96, 64, 16, 0}},
    {255, {0, 0, 0, 256, 0, 0, 0}}};
constexpr Kernel<7> kSmoothing7Mode1[] = {
    {0, {0, 44, 40, 88, 40, 44, 0}}, {11, {0, 0, 0, 256, 0, 0, 0}}, {255, {0, 0, 0, 256, 0, 0, 0}},
    {20, {0, 0, 64, 128, 64, 0, 0}}};
constexpr Kernel<9> kEdge9[] = {
    {35, {0, 1, -2, -1, 4, -1, -2, 1, 0}, 2},  {64, {0, 0, 0, -1, 2, -1, 0, 0, 0}, 0},
    {68, {0, 0, -1, -2, 6, -2, -1, 0, 0}, 2},  {72, {0, 0, -1, 0, 2, 0, -1, 0, 0}, 1},
    {84, {0, 0, 1, -6, 10, -6, 1, 0, 0}, 2},   {88, {0, 0, 1, -4, 6, -4, 1, 0, 0}, 1},
    {125, {0, -1, 6, -15, 20, -15, 6, -1, 0}, 2}, {255, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
};

constexpr int16_t kMatrix[12] = {598, -598, 15, -15, -15, 312, -104, 360, -112, 112, 758, -758};
constexpr int32_t kBox[5] = {1, 2, 2, 2, 1};
// These taps also sum to 0, so a constant level is removed.
constexpr int32_t kHighPass[11] = {0, 1, -6, 17, -30, 36, -30, 17, -6, 1, 0};

// Taps s -a v w v -a s of the smoothing kernel; false for a code it has none for.
bool smoothingOf(int16_t code, int32_t (&taps)[7])
{
    // The taps sum to 2s - 2a + 2v + w, which is 32 for every accepted code because w grows by 2
    // whenever a grows by 1. Code 10 gives a = 4 and w = 24, hence 1, -4, 7, 24, 7, -4, 1.
    int32_t s, v, a, w;
    if (code >= 8 && code <= 11) {
        s = 1, v = 7, a = 2 + (code - 8), w = 20 + 2 * (code - 8);
    } else if (code >= 12 && code <= 15) {
        s = 2, v = 6, a = 2 + (code - 12), w = 20 + 2 * (code - 12);
    } else if (code >= 24 && code <= 27) {
        s = 0, v = 8, a = 2 + (code - 24), w = 20 + 2 * (code - 24);
    } else if (code == 28) {
        s = 0, v = 8, a = 0, w = 16;
    } else if (code == 255) {
        s = 0, v = 0, a = 0, w = 32;
    } else {
        return false;
    }
    const int32_t k[7] = {s, -a, v, w, v, -a, s};
    std::copy(k, k + 7, taps);
    return true;
}

// Which of the three sub-records, curve tables or gain pairs a setting selects: -1 the first,
// +1 the third, anything else the middle one.
int settingIndex(int16_t setting)
{
    return setting == -1 ? 0 : setting == 1 ? 2 : 1;
}

int32_t levelFactorOf(int16_t row, int16_t column, int32_t previous)
{
    static constexpr int32_t kRow0[] = {0, 128, 256};
    static constexpr int32_t kRow1[] = {64, 192, 320, 576};
    static constexpr int32_t kRow2[] = {512, 640, 768};
    if (row == 0 && column >= 0 && column < 3)
        return kRow0[column];
    if (row == 1 && column >= 0 && column < 4)
        return kRow1[column];
    if (row == 2 && column >= 0 && column < 3)
        return kRow2[column];
    // A pair outside the three rows keeps the factor already held, so the caller must have set one
    // beforehand.
    return previous;
}

}  // namespace

int32_t VkfPlay_ExcessGainForCode(int16_t index, int16_t range)
{
    static constexpr int32_t kGains[4][4] = {
        {0, -160, -192, -224}, {-256, -320, -384, -448}, {-512, -640, -768, -896}, {-1024, -1280, -1536, -1792}};
    // The value -1 can mark a bad code because the table holds only 0 and multiples of 32. The
    // range picks the row: index 2 with range 1 gives -384.
    if (index < 0 || index > 3 || range < 0 || range > 3)
        return -1;
    return kGains[range][index];
}

int32_t VkfPlay_DeriveWorkParams(VkfPlay_WorkParams* w, VkfPlay_CameraParams* t, const int16_t* settings,
                                 const VkfPlay_CameraRecord& record)
{
    const int16_t curveSetting = settings[1], chromaSetting = settings[2], kernelSetting = settings[3];
    w->copiedWords[0] = t->at(14);
    w->copiedWords[1] = t->at(16);
    w->copiedWords[2] = t->at(18);
    for (VkfPlay_ColourMatrix& m : w->matrices)
        std::copy(kMatrix, kMatrix + 12, m.m);

    // The first offset is halved and the other three are multiplied by 4, so a stored 100 becomes
    // 50 or 400.
    w->levelOffsets[0] = int16_t(t->at(2018) / 2);
    for (int k = 1; k < 4; ++k)
        w->levelOffsets[k] = int16_t(t->at(2018 + 2 * size_t(k)) * 4);

    w->cbExcessGain = VkfPlay_ExcessGainForCode(t->at(1732), t->at(1734));
    w->crExcessGain = VkfPlay_ExcessGainForCode(t->at(1736), t->at(1738));
    if (w->cbExcessGain == -1 || w->crExcessGain == -1)
        return P01_WB_FAILED;
    // The sign is flipped after the check above; done earlier, it would turn the failure value -1
    // into 1 and let a bad code through.
    if (t->at(1740) == 1)
        w->crExcessGain = -w->crExcessGain;

    // Codes 0 to 3 stand for 0, 1, 2 and 4, so the last one is not its own value.
    switch (t->at(1742)) {
    case 0: w->excessThreshold = 0; break;
    case 1: w->excessThreshold = 1; break;
    case 2: w->excessThreshold = 2; break;
    case 3: w->excessThreshold = 4; break;
    default: return P01_WB_FAILED;
    }

    // One setting selects both sub-records, which must stay paired: setting 1 gives index 2 and so
    // the bytes from 44 and from 240.
    const int kernelIndex = settingIndex(kernelSetting);
    const int16_t* q = t->from(20 + 12 * size_t(kernelIndex));
    const int16_t* r = t->from(56 + 92 * size_t(kernelIndex));
    const int16_t mode = q[0];
    w->directional = {mode, int16_t(q[1] + 4), int16_t(q[2] + 11), int16_t(q[3] * 2)};
    // The mode chooses between tables below and is added to two shifts, so only 0 and 1 may go
    // further.
    if (mode != 0 && mode != 1)
        return P01_WB_FAILED;

    if (!pick(kPeaking, q[4], w->peaking) || !smoothingOf(q[5], w->smoothing))
        return P01_WB_FAILED;
    std::copy(kBox, kBox + 5, w->box);
    if (!pick(kWide, t->at(8), w->wide) || !pick(kChroma, t->at(10), w->chroma))
        return P01_WB_FAILED;
    w->levelGainEnable = r[0];
    if (!pick(kSmoothing5, r[4], w->smoothing5))
        return P01_WB_FAILED;
    if (!pick(mode == 0 ? kEdgeMode0 : kEdgeAMode1, r[3], w->edgeA, &w->edgeAShift))
        return P01_WB_FAILED;
    if (!pick(kEdgeB, r[6], w->edgeB, &w->edgeBShift))
        return P01_WB_FAILED;
    // In mode 0 kernel C is looked up in the same table as A, while mode 1 has a table of its own
    // for C.
    if (mode == 0) {
        if (!pick(kEdgeMode0, r[5], w->edgeC, &w->edgeCShift))
            return P01_WB_FAILED;
        // Code 255 of mode 0 shifts C one further than A.
        if (r[5] == 255)
            w->edgeCShift = 5;
    } else if (!pick(kEdgeCMode1, r[5], w->edgeC, &w->edgeCShift)) {
        return P01_WB_FAILED;
    }
    if (!pick(mode == 0 ? kSmoothing7Mode0 : kSmoothing7Mode1, r[1], w->smoothing7))
        return P01_WB_FAILED;
    if (!pick(kEdge9, r[2], w->edge9, &w->edge9Shift))
        return P01_WB_FAILED;
    // The lookup has just overwritten the shift, so the addition does not build up over repeated
    // calls; code 68 ends at 2 in mode 0 and 3 in mode 1.
    w->edge9Shift += mode;
    std::copy(kHighPass, kHighPass + 11, w->highPass);
    w->highPassShift = 3 + mode;

    // The row and column codes count only when r[39] is 1; otherwise the factor is fixed at 1024.
    w->levelFactor = r[39] == 1 ? levelFactorOf(r[40], r[41], w->levelFactor) : 1024;
    std::memcpy(w->detailPairs, r + 7, sizeof w->detailPairs);
    w->levelGainRecord = r + 42;

    // The curves follow their own setting, independent of the kernels: setting 1 takes curve A
    // from byte 460 and curve B from byte 1088.
    const int curveIndex = settingIndex(curveSetting);
    w->curveA = t->from(332 + 64 * size_t(curveIndex));
    w->curveB = t->from(908 + 90 * size_t(curveIndex));

    w->highlightRecord = t->from(1804);
    // A camera table of a file may carry codes no segment is known for; its table would be
    // guesswork.
    if (!VkfPlay_HighlightCodesKnown(w->highlightRecord))
        return P01_WB_FAILED;
    // These two writes change the camera table itself, at six and seven words past the start of
    // the highlight record. They come after the code check, so a refused table is not altered.
    t->at(1816) = record.words[4];
    t->at(1818) = record.words[3];
    w->chromaLimitRecord = t->from(1878);

    const size_t gains = 2026 + 4 * size_t(settingIndex(chromaSetting));
    // A stored 0 gives 1024 and a stored 16 gives 1088. Each setting has a pair of gains, the one
    // for cb first; setting 1 reads them at bytes 2034 and 2036.
    w->cbChromaGain = t->at(gains) * 4 + 1024;
    w->crChromaGain = t->at(gains + 2) * 4 + 1024;
    return 0;
}

}  // namespace p01
