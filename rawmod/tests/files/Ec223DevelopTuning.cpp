#include "Ec223DevelopTuning.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rawtest {

namespace {

void put(qltest::Bytes& record, uint32_t byteOffset, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        record[byteOffset + uint32_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

// The tone of the EC140 kind, which the EC223 colour chain and luminance mix share in form: the
// colour stage's built-in tone-curve words (lower bound, nine segments of base, linear,
// quadratic, fine flag, shift code, quarter flag, and their starts) and the luminance mix's
// built-in curve of colour effect 0 (knees and seven segments of offset, slope, curvature, shift
// code, quarter flag, fine flag), in the order the EC223 records list them.
constexpr int32_t kColourCurve[59] = {
    -128, -47, 189, 3, 0, 0, 0,          // lower bound; segment 0 (below 0)
    92, 0, 195, 31, 0, 0, 0,             // start of segment 2 / 4; segment 1
    39, 479, -80, 0, 1, 0,               // segment 2
    98, 552, -62, 0, 2, 0,               // segment 3 (from 1008)
    147, 328, -20, 0, 2, 0,              // segment 4 (from 1920)
    193, 427, -27, 0, 3, 0,              // segment 5 (from 3312)
    1330, 232, 26, 1, 0, 0, 0,           // start of segment 6 / 4; segment 6
    1500, 241, 224, -13, 0, 3, 0,        // start of segment 7 / 4; segment 7
    1800, 255, 65, -2, 0, 2, 0,          // start of segment 8 / 4; segment 8
};
constexpr int32_t kMixCurve[45] = {
    92, 0, 415, -111, 0, 0, 0,           // knee 0 / 4; segment 0
    60, 506, -97, 1, 0, 0,               // segment 1
    120, 524, -51, 2, 0, 0,              // segment 2 (from 1008)
    168, 339, -33, 2, 0, 0,              // segment 3 (from 1920)
    210, 311, -19, 3, 0, 0,              // segment 4 (from 3312)
    1340, 239, 153, -12, 3, 0, 0,        // knee 4 / 4; segment 5
    1600, 247, 46, 0, 0, 1, 0,           // knee 5 / 4; segment 6
};

}  // namespace

std::array<double, 3> ec223LightResponse(int x)
{
    const double y = kEc223LocusY;
    const double g = (4096 - y) / 4, r = ((2 * x + y) * 256 + 1048576) / 2044, b = ((y - 2 * x) * 256 + 1048576) / 2044;
    const double top = std::max({r, g, b});
    return {r / top, g / top, b / top};
}

std::array<int32_t, 3> ec223LightGains(int x)
{
    // Each channel's gain goes against its level; the four of the cell (R, two greens, B) have
    // the mean of 1280 that the camera's white balance gives every light it computes.
    const std::array<double, 3> level = ec223LightResponse(x);
    const double mean = (1 / level[0] + 2 / level[1] + 1 / level[2]) / 4;
    return {int32_t(std::lround(1280 / level[0] / mean)), int32_t(std::lround(1280 / level[1] / mean)),
            int32_t(std::lround(1280 / level[2] / mean))};
}

namespace {

// A preset entry: the light's gains, its temperature value (the map below takes x as it stands)
// and a tint of 0.
void putEntry(qltest::Bytes& w, uint32_t entry, int x)
{
    const std::array<int32_t, 3> g = ec223LightGains(x);
    const uint32_t e = 8 + 32 * entry;
    put(w, e, g[1]), put(w, e + 4, g[0]), put(w, e + 8, g[2]), put(w, e + 12, g[1]);
    put(w, e + 16, x), put(w, e + 24, 0);
}

}  // namespace

int ec223LightOf(const double response[3])
{
    // red / blue = k of the levels above: 512 x (1 + k) = (k - 1) (256 y + 2^20).
    const double k = response[0] / response[2];
    return int(std::lround((k - 1) * (256.0 * kEc223LocusY + 1048576) / (512 * (1 + k))));
}

void ec223ShotLight(qltest::Vk2FileContent& c, int x)
{
    putEntry(c.wbData, 0, x);
}

void ec223DevelopTuning(qltest::Vk2FileContent& c)
{
    ec223StageTuning(c);
    qltest::Bytes& w = c.wbData;
    put(w, 360, 128);  // the scene's black level
    // The map: temperature value = x, tint value = y, about the origin; calibration points on
    // the two axes.
    put(w, 372, 0), put(w, 376, 0);
    put(w, 388, 1024), put(w, 392, 0);
    put(w, 396, 0), put(w, 400, 0);
    put(w, 404, 0), put(w, 408, 1024);
    put(w, 464, 1024), put(w, 468, 0), put(w, 472, 0), put(w, 476, 1024);
    // The locus: the greys of the camera's lights at one y, in four segments that join.
    const int32_t bounds[5] = {-30000, -500, 0, 500, 30000};
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t at = 480 + 24 * k;
        put(w, at, 0), put(w, at + 4, kEc223LocusY), put(w, at + 8, bounds[k + 1]), put(w, at + 12, bounds[k] + (k ? 1 : 0));
    }
    for (uint32_t i = 0; i < 6; ++i)
        put(w, 576 + 4 * i, kEc223KelvinX[i]), put(w, 600 + 4 * i, kEc223Kelvin[i]);
    putEntry(w, 0, 0);
    for (uint32_t k = 1; k < 10; ++k)
        putEntry(w, k, kEc223PresetLights[k - 1]);
}

namespace {

// One value for every column of the sensitivity table.
void putIso(qltest::Vk2FileContent& c, int32_t element, int32_t value)
{
    for (int32_t column = 0; column < 6; ++column)
        put(c.tuningA, uint32_t(4 * (2 + 6 * element + column)), value);
}

}  // namespace

void ec223SwitchTuning(qltest::Vk2FileContent& c, const Ec223Switches& on)
{
    putIso(c, 209, on.cnr ? 2 : 0);
    putIso(c, 210, on.ynr ? 1 : 0);
    putIso(c, 260, on.jaggy ? 1 : 0);
    putIso(c, 382, on.pony ? 1 : 0);
}

void ec223NoiseReductionTuning(qltest::Vk2FileContent& c)
{
    // Chroma: a flat threshold curve (starts 197 ... 201 at 64, no slopes, unit gain) and a
    // threshold gain of 1 (208, in 1/32).
    for (int32_t e = 197; e <= 201; ++e)
        putIso(c, e, 256);
    putIso(c, 208, 32);
    // Luminance: the coring curve at 64 over every level (pairs of slope and start, 225 on), the
    // green level code (238 ... 240) whose channels' codes give the curve itself, the edge
    // curve at 20 (244 on) taken as it is (254 add mode 0, 255 gain selector 1), a threshold
    // gain of 1 (257, in 1/64), the blend's divisor selector 0 (258) and slope 16 (259).
    for (int32_t k = 0; k < 5; ++k)
        putIso(c, 225 + 2 * k + 1, 128), putIso(c, 244 + 2 * k + 1, 20);
    putIso(c, 240, 32);
    putIso(c, 255, 1);
    putIso(c, 257, 64);
    putIso(c, 259, 16);
    // The sigma filter's curves: knees at 0, 128, ... 1024, a flat threshold of 96 (in 1/8 of
    // the luminance), the strength's constant term 64 (a gain of 1) and shift selector 2.
    const int32_t knees[7] = {0, 128, 256, 384, 512, 768, 1024};
    for (uint32_t curve = 0; curve < 2; ++curve) {
        const uint32_t at = 4 * (2471 + 19 * curve);
        for (uint32_t k = 0; k < 7; ++k)
            put(c.tuningA, at + 4 * k, knees[k]), put(c.tuningA, at + 4 * (7 + k), 96);
        put(c.tuningA, at + 4 * 16, 64);
        put(c.tuningA, at + 4 * 18, 2);
    }
}

void ec223StageTuning(qltest::Vk2FileContent& c)
{
    const auto iso = [&](int32_t element, int32_t value) { putIso(c, element, value); };
    const std::pair<int32_t, int32_t> isoValues[] = {
        {1, 3},    {2, 16},  {4, 3},   {5, 8},    {7, 3},   {8, 24},  {9, 64},  {15, 28},
        {16, 58},  {18, 817}, {43, 4}, {45, 2},   {124, 1}, {125, 128}, {171, 1},
    };
    for (const auto& [element, value] : isoValues)
        iso(element, value);
    // The five sharpening curves: a quarter of the detail, no coring.
    for (int32_t at = 47; at <= 91; at += 11)
        iso(at + 1, 1024), iso(at + 2, 1024), iso(at + 10, 8);
    // Unit brightness gains for either sign of the detail.
    for (int32_t at : {102, 113})
        for (int32_t k = 3; k <= 5; ++k)
            iso(at + k, 16);

    qltest::Bytes& t = c.tuningC;
    // Effect levels: a flat chroma gain of 1 (S1 0, knees 100 and 200).
    for (uint32_t k = 0; k < 15; ++k) {
        const uint32_t r = 8 + 32 * k;
        put(t, r, 128), put(t, r + 12, 100), put(t, r + 16, 128), put(t, r + 20, 200);
    }
    // The luminance mix curve in every record the mix selection may take.
    for (uint32_t k = 0; k < 19; ++k)
        for (uint32_t i = 0; i < 45; ++i)
            put(t, 488 + 188 * k + 4 * i, kMixCurve[i]);
    // The colour chain's tone curve (records 0 and 1) and its black offsets.
    for (uint32_t k = 0; k < 2; ++k) {
        for (uint32_t i = 0; i < 59; ++i)
            put(t, 4780 + 240 * k + 4 * i, kColourCurve[i]);
        // Black offsets: the white balance's pedestal of 128 at twice its scale, off both chains.
        const uint32_t d = 5260 + 24 * k;
        put(t, d, 64), put(t, d + 4, 64), put(t, d + 8, 64);
        put(t, d + 12, 512), put(t, d + 16, 512), put(t, d + 20, 512);
    }
    // Flat chroma suppression: the three difference tables at 127 throughout.
    for (uint32_t k = 0; k < 3; ++k)
        put(t, 5400 + 4 * (4 + 6 * k), 1023), put(t, 5400 + 4 * (5 + 6 * k), 1023), put(t, 5400 + 4 * (9 + 6 * k), 127);
    // The colour matrix row in every place the blend may read: luminance 0.3 R + 0.3 G1 +
    // 0.25 G2 ... summing to one half of the demosaiced planes' scale, the differences to green,
    // unit output gains, the suppression's knees and the mix weights (summing to 256).
    const int32_t row[22] = {717, 113, 307, 205, 113, 399, -307, -911, 0, 0, 0, 0, 40, 127, 900,
                             128, 128, 128, 128, 77, 150, 29};
    std::vector<uint32_t> rows = {1399, 1421};
    for (uint32_t i = 0; i < 11; ++i)
        rows.push_back(1443 + 22 * i);
    for (uint32_t at : rows)
        for (uint32_t k = 0; k < 22; ++k)
            put(t, 4 * (at + k), row[k]);
}

}  // namespace rawtest
