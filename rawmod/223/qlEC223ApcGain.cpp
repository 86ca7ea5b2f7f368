#include "qlEC223ApcGain.h"

#include "colour/qlWideArithmetic.h"
#include "qlEC223StageContext.h"
#include "qlRawModStatus.h"

namespace ec223 {

namespace {

constexpr int32_t kGainLevelKind = 92;

// A product of a table position and a slope of the file's curve, wrapping as a 64-bit register
// does: knees far below the table's start put positions beyond any slope's reach.
int64_t wrapped(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) * uint64_t(b));
}

}  // namespace

qlcApcCurve qlcApcCurve::At(const qlcImgProc& s, int32_t at)
{
    // The words fill the curve by position, so their order must match that of its members.
    // ReducedAt reads a block with another order and therefore assigns by name.
    const auto w = [&](int32_t k) { return qlDevelopParam(s, at + k); };
    return {w(0), w(1), w(2), w(3), w(4), w(5), w(6), w(7), w(8), w(9), w(10)};
}

qlcApcCurve qlcApcCurve::ReducedAt(const qlcImgProc& s, int32_t at)
{
    const auto w = [&](int32_t k) { return qlDevelopParam(s, at + k); };
    qlcApcCurve c{};
    c.coring = w(0), c.slope1 = w(1), c.knee1 = w(2), c.slope2 = w(3), c.level1 = w(4), c.knee2 = w(5);
    c.slope3 = w(6), c.level2 = w(7), c.fine3 = w(8), c.fine2 = w(9), c.fine1 = w(10);
    return c;
}

int32_t qlMakeApcGainTable(const qlcApcCurve& c, int32_t* table, int32_t count)
{
    const int64_t H = int64_t(c.knee1) * 128, L = int64_t(c.knee2) * 128;
    if (count < H || count < L)
        return QL_RAW_BAD_SETTING;
    // Knees below the table's start leave their segments empty.
    const int64_t h = H < 0 ? 0 : H, lo = L < 0 ? 0 : L;
    for (int64_t i = 0; i < h; ++i)
        table[i] = int32_t(c.fine1 == 1 ? (wrapped(i, 2 * int64_t(c.slope1) + 1) / 16) >> 2 : (wrapped(i, c.slope1) / 8) >> 2);
    for (int64_t i = h; i < L; ++i)
        table[i] = int32_t(c.fine2 == 1 ? (int64_t(c.level1) * 128 + wrapped(i - H, 2 * int64_t(c.slope2) + 1) / 16) >> 2
                                        : (int64_t(c.level1) * 128 + wrapped(c.slope2, i - H) / 8) >> 2);
    for (int64_t i = lo; i < count; ++i)
        table[i] = int32_t(c.fine3 == 1 ? (int64_t(c.level2) * 128 + wrapped(i - L, 2 * int64_t(c.slope3) + 1) / 8192) >> 2
                                        : (int64_t(c.level2) * 128 + wrapped(c.slope3, i - L) / 4096) >> 2);
    return 0;
}

namespace {

// The scales of one application: the exposure's factor of the detail (E / 1024) and of the
// coring (D / 1024), and the curve.
struct qlApcGainScales {
    int64_t D, E;
    int64_t coring;
    const int32_t* table;
};

void apcTableOnes(const qlApcGainScales& s, int32_t* p, const int32_t* v, int32_t x, int32_t to)
{
    for (; x <= to; ++x) {
        const int64_t f = qlClip64((s.E * p[x]) / 1024, -65536, 65535);
        const int64_t g = (((s.coring * v[x]) >> 6) * 128 * s.D) / 1024;
        // The sign of a detail value is a coin toss: the entry of its size is negated by a
        // mask, not a branch. A table of the file's curve may hold any 32-bit value; its
        // negation wraps.
        const uint32_t negative = uint32_t(0) - uint32_t(f < 0);
        const uint32_t t = uint32_t(s.table[qlClip64((f < 0 ? -f : f) - g, 0, kApcGainEntries - 1)]);
        p[x] = int32_t((t ^ negative) - negative);
    }
}

// Below these sizes a detail times the exposure's factor, and the coring times a level, stay
// within 32 bits.
constexpr int32_t kApcWideDetail = 1 << 24;
constexpr int32_t kApcWideCoring = 1 << 15;
// A coring term of this size or more (times the factor) outweighs every detail, in either
// direction, so clamping it there picks the same entry.
constexpr int32_t kApcCoringReach = 1 << 17;

int32_t apcShiftOf(int64_t powerOfTwo)
{
    int32_t k = 0;
    while ((int64_t(1) << k) < powerOfTwo)
        ++k;
    return k;
}

// Columns x on, eight at a time while a whole eight ends at or before `to`; an eight with a
// detail or a level too large for 32-bit products goes one column at a time. Returns the first
// column it left.
QL_AVX2 int32_t apcTableEights(const qlApcGainScales& s, int32_t* p, const int32_t* v, int32_t x, int32_t to)
{
    if (s.coring <= -kApcWideCoring || s.coring >= kApcWideCoring)
        return x;
    // E is 256 ... 2048 and D 256 ... 4096: the detail's factor is a shift either way, and
    // 128 D / 1024 a shift up.
    const int32_t e = apcShiftOf(s.E), up = e > 10 ? e - 10 : 0, down = e < 10 ? 10 - e : 0;
    const __m128i coringShift = _mm_cvtsi32_si128(apcShiftOf(s.D) - 3);
    const __m256i coring = _mm256_set1_epi32(int32_t(s.coring));
    for (; x + 7 <= to; x += 8) {
        const __m256i detail = qlwide::load(p + x), level = qlwide::load(v + x);
        if (!qlwide::allWithin(kApcWideDetail, detail) || !qlwide::allWithin(kApcWideCoring, level)) {
            apcTableOnes(s, p, v, x, x + 7);
            continue;
        }
        const __m256i scaled = up ? _mm256_slli_epi32(detail, up) : qlwide::divideByPowerOfTwo(detail, down);
        const __m256i f = qlwide::clamped(scaled, -65536, 65535);
        const __m256i a = qlwide::clamped(_mm256_srai_epi32(_mm256_mullo_epi32(coring, level), 6), -kApcCoringReach,
                                          kApcCoringReach);
        const __m256i g = _mm256_sll_epi32(a, coringShift);
        const __m256i index = qlwide::clamped(_mm256_sub_epi32(_mm256_abs_epi32(f), g), 0, kApcGainEntries - 1);
        const __m256i t = _mm256_i32gather_epi32(s.table, index, 4);
        const __m256i negative = _mm256_cmpgt_epi32(_mm256_setzero_si256(), f);
        qlwide::store(p + x, _mm256_sub_epi32(_mm256_xor_si256(t, negative), negative));
    }
    return x;
}

int32_t applyApcTable(int32_t l0, int32_t l1, int32_t c0, int32_t c1, const int32_t* table, qlcImgData* plane,
                   qlcImgProc* level, int32_t levelPlane, int32_t coring, int32_t exposure, bool wide)
{
    if (exposure < -64 || exposure > 64)
        return QL_RAW_BAD_SETTING;
    const int64_t D = int64_t(1) << (10 + exposure / 32);
    const qlApcGainScales s = {D, exposure > 31 ? 2048 : D, coring, table};
    for (int32_t l = l0; l <= l1; ++l) {
        int32_t* p = plane->GetLineData(l);
        const int32_t* v = level->GetLineData(l, levelPlane);
        if (!p || !v)
            return QL_RAW_MISSING;
        apcTableOnes(s, p, v, wide ? apcTableEights(s, p, v, c0, c1) : c0, c1);
    }
    return 0;
}

}  // namespace

int32_t qlApplyApcGainTable(int32_t l0, int32_t l1, int32_t c0, int32_t c1, const int32_t* table, qlcImgData* plane,
                            qlcImgProc* level, int32_t levelPlane, int32_t coring, int32_t exposure)
{
    return applyApcTable(l0, l1, c0, c1, table, plane, level, levelPlane, coring, exposure, ProcessorHasAvx2());
}

int32_t qlApplyApcGainTablePlain(int32_t l0, int32_t l1, int32_t c0, int32_t c1, const int32_t* table,
                                 qlcImgData* plane, qlcImgProc* level, int32_t levelPlane, int32_t coring,
                                 int32_t exposure)
{
    return applyApcTable(l0, l1, c0, c1, table, plane, level, levelPlane, coring, exposure, false);
}

int32_t qlApcGainTable::Upkeep(const qlcApcCurve& curve)
{
    // An existing table is kept even if the curve has changed; only a coring of -1 forces a
    // rebuild.
    if (m_table && m_coring != -1)
        return 0;
    m_coring = curve.coring;
    if (!qlAllocTable(m_table, kApcGainEntries))
        return QL_RAW_NO_MEMORY;
    // A curve whose knees lie beyond the table leaves it all zero: no detail passes.
    qlMakeApcGainTable(curve, m_table.get(), kApcGainEntries);
    return 0;
}

int32_t qlApcGainTable::Apply(const qlcImgProc& stage, int32_t first, int32_t last, int32_t c0, int32_t c1,
                              qlcImgData* plane) const
{
    qlcImgProc* gain = qlLastInputOfKind(stage, kGainLevelKind);
    if (!gain)
        return QL_RAW_BAD_SETTING;
    return Apply(stage, first, last, c0, c1, plane, gain, 0);
}

int32_t qlApcGainTable::Apply(const qlcImgProc& stage, int32_t first, int32_t last, int32_t c0, int32_t c1,
                              qlcImgData* plane, qlcImgProc* level, int32_t levelPlane) const
{
    if (!m_table || !plane || !level)
        return QL_RAW_MISSING;
    return qlApplyApcGainTable(first, last, c0, c1, m_table.get(), plane, level, levelPlane, m_coring,
                               qlStageContext(stage).userParams.exposure);
}

}  // namespace ec223
