// From the reference camera's chromaticity plane into this camera's, and the fixed-point
// interpolation, exponential and logarithm every unit shares.
#include "awb/AWBadj.h"

#include <algorithm>

#include "awb/AWBadjTables.h"
#include "awb/AwbLibrary.h"

namespace {

// Carries points and distances from the reference plane into this camera's plane, and supplies the
// integer arithmetic for it. CalcTransform derives a 2 by 2 matrix from three pairs of points and
// stores it in the table, where RefToSensor and the scale methods read it, so the points and the
// matrix must be in place before those are called. With the locusPositions switch, RefToSensorX
// and ScaleY measure along the camera's own reference points instead. Interpolate rests on
// Extrapolate, and the exponential and logarithm share a scale of 32 steps to a doubling.
constexpr int kOrigin = 23;       // words 23/24: reference gain set 2's point in this plane
constexpr int kMatrix = 44;       // M00, M01, M10, M11 in 1/4096
constexpr int kRefOrigin = 917;   // words 917/918: reference point 2
constexpr int kLocusX = 478;      // five reference locus points: x at 478-482,
constexpr int kLocusY = 483;      // y at 483-487

// Holds a result at the 16-bit ends instead of letting it wrap: 40000 becomes 32767.
int16_t Saturate(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, -32768, 32767));
}

}  // namespace

// Reference point 2 lands exactly on words 23/24, and other points are placed by their offset from
// it: with M00 at 2048 and M01 at 0, an offset of 100 in x becomes 50.
void AWBadj::RefToSensor(int16_t x, int16_t y, int16_t* xs, int16_t* ys) const
{
    const AwbAdjTable& t = AwbTableOf(m_locus);
    const int64_t dx = int64_t(x) - t.w[kRefOrigin];
    const int64_t dy = int64_t(y) - t.w[kRefOrigin + 1];
    *xs = int16_t(t.w[kOrigin] + (t.w[kMatrix] * dx + t.w[kMatrix + 1] * dy) / 4096);
    *ys = int16_t(t.w[kOrigin + 1] + (t.w[kMatrix + 2] * dx + t.w[kMatrix + 3] * dy) / 4096);
}

int16_t AWBadj::RefToSensorX(int16_t x) const
{
    // Here x is a position along the locus and not a coordinate, so the reference locus below is
    // not needed.
    if (m_library.generation().switches.locusPositions)
        return LocusPosToX(x);
    const AwbAdjTable& t = AwbTableOf(m_locus);
    auto px = [&t](int i) { return t.w[size_t(kLocusX + i)]; };
    auto py = [&t](int i) { return t.w[size_t(kLocusY + i)]; };
    // The matrix mixes y into the new x, so a y on the reference locus is found first. The outer
    // stretches are continued past their ends.
    int16_t y;
    if (x < px(1))
        y = Extrapolate(px(0), px(1), py(0), py(1), x, 1024);
    else if (x < px(2))
        y = Interpolate(px(1), px(2), py(1), py(2), x, 1024);
    else if (x < px(3))
        y = Interpolate(px(2), px(3), py(2), py(3), x, 1024);
    else
        y = Extrapolate(px(3), px(4), py(3), py(4), x, 1024);
    int16_t xs, ys;
    RefToSensor(x, y, &xs, &ys);
    return xs;
}

// For distances, not points: the origin is left out and just the diagonal element applies.
int16_t AWBadj::ScaleX(int16_t v) const
{
    return int16_t(int64_t(AwbTableOf(m_locus).w[kMatrix]) * v / 4096);
}

int16_t AWBadj::ScaleY(int16_t v) const
{
    if (m_library.generation().switches.locusPositions)
        return LocusPosToYOffset(v);
    return int16_t(int64_t(AwbTableOf(m_locus).w[kMatrix + 3]) * v / 4096);
}

namespace {

constexpr int kP1 = 21, kP0 = 23, kP2 = 25;  // x at the word, y at the next

}  // namespace

// Position 0 is the point at word 23, 1024 the one at word 21 and -1024 the one at word 25. With x
// of 100 and 300 at the first two, position 512 gives 200.
int16_t AWBadj::LocusPosToX(int16_t position) const
{
    const AwbAdjTable& t = AwbTableOf(m_locus);
    const int32_t p0 = t.w[kP0], p = position;
    const int32_t x = p < 0 ? p0 - p * (t.w[kP2] - p0) / 1024 : p0 + p * (t.w[kP1] - p0) / 1024;
    return int16_t(x);
}

// Gives a distance and not a y, and uses the span towards word 22 for both signs.
int16_t AWBadj::LocusPosToYOffset(int16_t position) const
{
    const AwbAdjTable& t = AwbTableOf(m_locus);
    return int16_t(int32_t(position) * (t.w[kP1 + 1] - t.w[kP0 + 1]) / 1024);
}

int16_t AWBadj::XToLocusPos(int16_t x) const
{
    const AwbAdjTable& t = AwbTableOf(m_locus);
    const int32_t p0 = t.w[kP0], p1 = t.w[kP1], p2 = t.w[kP2];
    // A locus collapsed on either side has no positions.
    if (p1 == p0 || p0 == p2)
        return 0;
    // The inverse of LocusPosToX. With the points at -100, 100 and 300, x = 0 gives -512 and x =
    // 200 gives 512; the negative sign depends on the third point lying left of the origin.
    return int16_t(x < p0 ? (p0 - x) * 1024 / (p2 - p0) : (x - p0) * 1024 / (p1 - p0));
}

int16_t AWBadj::YToLocusPos(int16_t x, int16_t y) const
{
    const AwbAdjTable& t = AwbTableOf(m_locus);
    const int32_t p0y = t.w[kP0 + 1], p1y = t.w[kP1 + 1], p2y = t.w[kP2 + 1];
    if (p1y == p0y || p0y == p2y)
        return 0;
    // The side is chosen by x, as in XToLocusPos, so both coordinates of a point are measured
    // against the same half of the locus.
    const int32_t span = x < t.w[kP0] ? p2y - p0y : p1y - p0y;
    return int16_t((y - p0y) * 1024 / span);
}

void AWBadj::CalcTransform(AwbAdjTable& table)
{
    auto at = [&table](int word) { return int64_t(table.w[size_t(word)]); };
    // With point 2 as origin in both planes, the matrix must take the reference offsets r1 and r3
    // to the camera's t1 and t3. The four numerators solve that by determinants, so words 21 to 26
    // must be filled in beforehand.
    const int64_t r1x = at(915) - at(917), r1y = at(916) - at(918);
    const int64_t r3x = at(919) - at(917), r3y = at(920) - at(918);
    const int64_t t1x = at(21) - at(23), t1y = at(22) - at(24);
    const int64_t t3x = at(25) - at(23), t3y = at(26) - at(24);
    const int64_t det = r1x * r3y - r3x * r1y;
    int64_t n[4] = {t1x * r3y - t3x * r1y, t3x * r1x - t1x * r3x, t1y * r3y - t3y * r1y, t3y * r1x - t1y * r3x};
    for (int i = 0; i < 4; ++i) {
        // Reference points on one line determine no transform: the identity keeps the
        // reference plane.
        const int64_t m = det == 0 ? (i == 0 || i == 3 ? 4096 : 0) : (n[i] * 4096 + det / 2) / det;
        table.w[size_t(kMatrix + i)] = Saturate(m);
    }
}

int16_t AWBadj::Extrapolate(int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t x, int16_t unit)
{
    // Two points at one x make no line: the nearer end, as the clamped form gives.
    if (x0 == x1)
        return x <= x0 ? y0 : y1;
    const int64_t f = unit == 0 ? 1024 : unit;
    const int64_t dx = int64_t(x0) - x1;
    // The slope is kept in 1/f units and rounded. From (0, 0) to (100, 50) it is 512 in 1024ths,
    // so x = 40 gives 20, and x = 200 runs on to 100.
    const int64_t s = (f * (int64_t(y0) - y1) + dx / 2) / dx;
    return Saturate(int64_t(y1) - (int64_t(x1) * s + f / 2) / f + (int64_t(x) * s + f / 2) / f);
}

// Holds the end values outside the range. With x0 equal to x1 one of the two tests catches any x,
// so this becomes a step and no slope is needed.
int16_t AWBadj::Interpolate(int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t x, int16_t unit)
{
    if (x <= x0)
        return y0;
    if (x >= x1)
        return y1;
    return Extrapolate(x0, x1, y0, y1, x, unit);
}

// Answers in hundredths: level 0 gives 100, 32 gives 200 and -32 gives 50.
uint32_t AWBadj::ExpLevel(int16_t level)
{
    uint32_t v;
    if (level >= 0) {
        // The power table ends at 2^16.
        const int power = std::min(level / 32, 16);
        v = uint32_t(awbtables::kExpUp[level % 32]) << power;
    } else {
        // Negated as an int, since -32768 has no positive 16-bit counterpart.
        const int n = -int(level);
        const int power = n / 32;
        v = power >= 16 ? 0 : uint32_t(awbtables::kExpDown[n % 32]) >> power;
    }
    return (v + 5) / 10;
}

// The result is 32 times the base-2 logarithm of a / b. Both values are shifted alike to fit the
// table, which keeps their ratio: 2000 and 1000 are looked up as 500 and 250 and give 32, one
// doubling.
int16_t AWBadj::LogRatio(uint32_t a, uint32_t b)
{
    static constexpr uint32_t kShiftFrom[] = {65536, 32768, 16384, 8192, 4096, 2048, 1024, 512};
    const uint32_t larger = std::max(a, b);
    int shift = 0;
    for (int i = 0; i < 8; ++i)
        if (larger >= kShiftFrom[i]) {
            shift = 8 - i;
            break;
        }
    // The largest shift is 8, so values from 131072 up are held at the last entry.
    const uint32_t ia = std::min<uint32_t>(a >> shift, 511);
    const uint32_t ib = std::min<uint32_t>(b >> shift, 511);
    return int16_t(awbtables::kLog2x32[ia] - awbtables::kLog2x32[ib]);
}
