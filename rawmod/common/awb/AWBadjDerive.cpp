// The words of an adjustment table that follow from its reference values: the white locus
// in this camera's plane, the x limits of every light-source type, the colour zones and the
// preset gain sets.
#include "awb/AWBadj.h"

#include <algorithm>

#include "awb/AwbLibrary.h"

namespace {

constexpr int kLocusSegments = 120;  // four records of eight words
constexpr int kZoneGroups = 12;

void Put(AwbAdjTable& t, int word, int value)
{
    t.w[size_t(word)] = int16_t(value);
}

// The x limits taken into this camera's plane: count words from the reference word from on,
// into the words from to on.
struct SensorXWords {
    int to, from, count;
};
constexpr SensorXWords kLimitsA[] = {{304, 390, 7}, {314, 398, 7}, {311, 933, 1}, {312, 935, 1},
                                     {313, 937, 1}, {321, 934, 1}, {322, 936, 1}, {323, 938, 1},
                                     {324, 397, 1}, {325, 405, 1}};
constexpr SensorXWords kLimitsB[] = {{326, 410, 7}, {336, 417, 7}, {333, 939, 1}, {334, 941, 1},
                                     {335, 943, 1}, {343, 940, 1}, {344, 942, 1}, {345, 944, 1},
                                     {346, 424, 3}, {349, 429, 3}};

}  // namespace

AwbPoint AWBadj::ToSensor(const AwbAdjTable& table, int xWord, int yWord) const
{
    AwbPoint p;
    RefToSensor(table.w[size_t(xWord)], table.w[size_t(yWord)], &p.x, &p.y);
    return p;
}

void AWBadj::DeriveLocusSegments(AwbAdjTable& t) const
{
    AwbPoint q[5];
    for (int k = 0; k < 5; ++k)
        q[k] = ToSensor(t, 478 + k, 483 + k);
    for (int k = 0; k < 4; ++k) {
        const int base = kLocusSegments + 8 * k;
        const int64_t dx = int64_t(q[k + 1].x) - q[k].x;
        // A segment without length is level at its start point.
        const int64_t slope = dx == 0 ? 0 : (int64_t(q[k + 1].y) - q[k].y) * 1024 / dx;
        const int64_t intercept =
            dx == 0 ? q[k].y : (int64_t(q[k + 1].x) * q[k].y - int64_t(q[k + 1].y) * q[k].x) / dx;
        Put(t, base + 0, k < 3 ? k + 1 : -1);
        Put(t, base + 1, k - 1);
        Put(t, base + 2, int(slope));
        Put(t, base + 3, int(intercept));
        Put(t, base + 4, q[k + 1].x);
        Put(t, base + 5, q[k].x);
        Put(t, base + 6, q[k + 1].y);
        Put(t, base + 7, q[k].y);
    }
}

void AWBadj::DeriveLimitsA(AwbAdjTable& t) const
{
    for (const SensorXWords& r : kLimitsA)
        for (int i = 0; i < r.count; ++i)
            Put(t, r.to + i, ToSensorX(t, r.from + i));
}

void AWBadj::DeriveLimitsB(AwbAdjTable& t) const
{
    for (const SensorXWords& r : kLimitsB)
        for (int i = 0; i < r.count; ++i)
            Put(t, r.to + i, ToSensorX(t, r.from + i));
    // The flash bands sit around the x of a reference point's temperature, held within a
    // window of temperatures.
    const WbVkfPlay& play = m_library.play;
    auto bandCentre = [&](int pointWord, int centreWord, int halfWidthWord) {
        const int t0 = play.CoordToTemperature(t.w[size_t(pointWord)]);
        const int centre = t.w[size_t(centreWord)], half = t.w[size_t(halfWidthWord)];
        const int held = std::clamp(t0, std::min(centre - half, centre + half), std::max(centre - half, centre + half));
        return int(play.TemperatureToCoord(int16_t(held)));
    };
    const int ga = bandCentre(27, 858, 859);
    const int offsetsA[] = {862, 863, 866, 867};
    for (int i = 0; i < 4; ++i)
        Put(t, 352 + i, ga + ScaleX(t.w[size_t(offsetsA[i])]));
    const int gb = bandCentre(29, 870, 871);
    const int offsetsB[] = {874, 875, 878, 879};
    for (int i = 0; i < 4; ++i)
        Put(t, 356 + i, gb + ScaleX(t.w[size_t(offsetsB[i])]));
}

void AWBadj::DeriveZoneGroups(AwbAdjTable& t, int boundaryWord, int firstWord) const
{
    int16_t boundary[11];
    for (int g = 0; g < 11; ++g)
        boundary[g] = ToSensorX(t, boundaryWord + g);
    const int16_t locusFirstX = t.w[kLocusSegments + 5];
    const int16_t locusLastX = t.w[kLocusSegments + 24 + 4];
    for (int g = 0; g < kZoneGroups; ++g) {
        const int base = firstWord + 5 * g;
        Put(t, base + 0, g < kZoneGroups - 1 ? g + 1 : -1);
        Put(t, base + 1, g - 1);
        Put(t, base + 2, 0);
        Put(t, base + 3, g <= 10 ? boundary[g] : locusLastX);
        Put(t, base + 4, g >= 1 ? boundary[g - 1] : locusFirstX);
    }
}

void AWBadj::DerivePresetGains(AwbAdjTable& t) const
{
    auto store = [&](int firstWord, AwbPoint p) {
        AwbGains gains;
        for (int c = 0; c < 4; ++c)
            gains.g[size_t(c)] = uint16_t(t.w[size_t(firstWord + c)]);
        if (CalcGainsFromCoords(p.x, p.y, &gains) != 0)
            return;  // the record keeps what it held
        for (int c = 0; c < 4; ++c)
            Put(t, firstWord + c, gains.g[size_t(c)]);
    };
    auto onLocus = [&](int xWord) {
        AwbPoint p;
        p.x = ToSensorX(t, xWord);
        p.y = m_library.ctrl.LocusY(p.x);
        return p;
    };
    store(48, onLocus(467));
    store(52, onLocus(468));
    store(56, onLocus(471));
    store(60, onLocus(472));
    store(64, onLocus(473));
    store(68, ToSensor(t, 474, 476));
    store(72, ToSensor(t, 475, 477));
    store(76, ToSensor(t, 957, 960));
    store(80, ToSensor(t, 958, 961));
    store(84, ToSensor(t, 959, 962));
    for (int c = 0; c < 4; ++c)
        Put(t, 88 + c, t.w[size_t(13 + c)]);
}
