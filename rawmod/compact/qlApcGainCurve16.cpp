/*
 * Builds a gain curve as a table of 16-bit entries from a record of three straight segments and
 * applies it to lines of image samples. Each sample is divided by half the divisor, its magnitude
 * is lowered by a coring term that grows with the level plane, and the table entry at that index
 * gets the sample's sign back. An AVX2 path takes eight columns at a time and leaves the rest to
 * the one-sample path, and both must give identical results. The step class keeps the table and
 * coring from Prepare, which has to run before Apply.
 */
#include "qlApcGainCurve16.h"

#include "colour/qlWideArithmetic.h"
#include "detail/qlApcCurveStep.h"
#include "qlRawModStatus.h"

int32_t qlMakeApcGainCurve16(const qlApcGainCurve* curve, int16_t* table, int32_t count)
{
    const int32_t b1 = 32 * curve->b1, b2 = 32 * curve->b2;
    // Both breakpoints must lie within the table, since the first two loops are bounded by them
    // alone; a refusal leaves the table unwritten.
    if (count < b1 || count < b2)
        return QL_RAW_BAD_SETTING;
    int32_t i = 0;
    // With b1 = 10 and s1 = 8 this segment covers entries 0 to 319, and entry 100 is 100 * 8 / 4 =
    // 200, then 200 / 4 = 50. The narrowing to 16 bits comes before the last division, so an
    // intermediate 40000 turns into -25536 and gives -6384.
    for (; i < b1; ++i)
        table[i] = int16_t(int16_t((i * curve->s1) / 4) / 4);
    // Starts at 32 * l2 / 4, whatever the first segment ended on; empty when b2 is not above b1.
    for (; i < b2; ++i)
        table[i] = int16_t(int16_t(32 * curve->l2 + ((i - b1) * curve->s2) / 4) / 4);
    // The slope is divided by 2048 here instead of 4, so s3 counts in much finer steps than s1 and
    // s2.
    for (; i < count; ++i)
        table[i] = int16_t(int16_t(32 * curve->l3 + ((i - b2) * curve->s3) / 2048) / 4);
    return 0;
}

namespace {

constexpr int32_t kLast = QL_APC_CURVE16_ENTRIES - 1;

// Columns x ... last of one line, one sample at a time.
void curveOnes(const int32_t* in, const int32_t* g, int32_t* out, int32_t x, int32_t last, const int16_t* table,
               int32_t d, int16_t coring)
{
    for (; x <= last; ++x) {
        const int32_t v = in[x] / d;
        // 64 bits hold the product for every level. For in = -900, d = 3, coring = 16 and level =
        // 20, v is -300 and k is 320 / 8 = 40, so the result is -table[260] if the table reaches
        // that far.
        const int64_t k = (int64_t(coring) * g[x]) / 8;
        const bool negative = v < 0;
        // The negative side is limited one higher than the positive one, which still shows in the
        // index once k is subtracted.
        const int64_t m = negative ? (v < -kLast - 1 ? kLast + 1 : -int64_t(v)) : (v > kLast ? kLast : v);
        // A negative coring term raises the index, so it needs the upper limit as well as the
        // lower.
        const int64_t i = m - k;
        const int32_t t = table[i < 0 ? 0 : i > kLast ? kLast : i];
        out[x] = negative ? -t : t;
    }
}

// Eight quotients in / d truncated toward zero: the quotient of two 32-bit whole numbers in
// double precision lies nearer to it than any other whole number, so truncating it gives the
// integer division's result.
QL_AVX2 __m256i quotients(__m256i in, __m256d d)
{
    const __m256d low = _mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(in)), d);
    const __m256d high = _mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(in, 1)), d);
    return _mm256_set_m128i(_mm256_cvttpd_epi32(high), _mm256_cvttpd_epi32(low));
}

// The same columns eight at a time while a whole eight ends at or before last, where the coring
// term's product fits 32 bits (|level| below 2^16); other eights go one sample at a time.
// Returns the first column it left.
QL_AVX2 int32_t curveEights(const int32_t* in, const int32_t* g, int32_t* out, int32_t x, int32_t last,
                            const int16_t* table, int32_t d, int16_t coring)
{
    const __m256d divisor = _mm256_set1_pd(double(d));
    const __m256i core = _mm256_set1_epi32(coring);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi32(kLast);
    // The table is gathered 32 bits at a time at 16-bit steps: the last entry, whose upper half
    // would lie past the table, is read from an entry of its own.
    const __m256i gatherTop = _mm256_set1_epi32(kLast - 1);
    const __m256i lastEntry = _mm256_set1_epi32(table[kLast]);
    for (; x + 7 <= last; x += 8) {
        const __m256i level = qlwide::load(g + x);
        if (!qlwide::allWithin(1 << 16, level)) {
            curveOnes(in, g, out, x, x + 7, table, d, coring);
            continue;
        }
        const __m256i v = quotients(qlwide::load(in + x), divisor);
        const __m256i k = qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(core, level), 3);
        const __m256i negative = _mm256_cmpgt_epi32(zero, v);
        const __m256i up = _mm256_min_epi32(v, top);
        // Limiting before negating keeps the magnitude at kLast + 1 or less, as in curveOnes.
        const __m256i down = _mm256_sub_epi32(zero, _mm256_max_epi32(v, _mm256_set1_epi32(-kLast - 1)));
        const __m256i m = _mm256_blendv_epi8(up, down, negative);
        const __m256i i = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(m, k), zero), top);
        const __m256i pairs =
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), _mm256_min_epi32(i, gatherTop), 2);
        // Each gathered pair holds entry i in its low half; the two shifts drop its neighbour and
        // extend the sign.
        const __m256i gathered = _mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 16);
        const __m256i t = _mm256_blendv_epi8(gathered, lastEntry, _mm256_cmpeq_epi32(i, top));
        qlwide::store(out + x, _mm256_blendv_epi8(t, _mm256_sub_epi32(zero, t), negative));
    }
    return x;
}

int32_t applyCurve(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn, const int16_t* table,
                   qlcImgData* source, qlcImgData* destination, qlcImgData* level, int32_t divisor, int16_t coring,
                   bool wide)
{
    // A divisor of -1, 0 or 1 halves to zero and is refused below, before anything is divided by
    // it.
    const int32_t d = divisor / 2;
    if (!table || !source || !destination || !level || d == 0)
        return QL_RAW_MISSING;
    for (int32_t l = firstLine; l <= lastLine; ++l) {
        const int32_t* in = source->GetLineData(l);
        const int32_t* g = level->GetLineData(l);
        int32_t* out = destination->GetLineData(l);
        // Lines before a missing one have already been written when this returns.
        if (!in || !g || !out)
            return QL_RAW_MISSING;
        const int32_t x = wide ? curveEights(in, g, out, firstColumn, lastColumn, table, d, coring) : firstColumn;
        // Finishes the columns the eights left, at most seven, or the whole line when wide is
        // false.
        curveOnes(in, g, out, x, lastColumn, table, d, coring);
    }
    return 0;
}

}  // namespace

int32_t qlApplyApcGainCurve16(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                              const int16_t* table, qlcImgData* source, qlcImgData* destination, qlcImgData* level,
                              int32_t divisor, int16_t coring)
{
    // The processor is asked first because curveEights uses AVX2 instructions.
    return applyCurve(firstLine, lastLine, firstColumn, lastColumn, table, source, destination, level, divisor, coring,
                      ProcessorHasAvx2());
}

int32_t qlApplyApcGainCurve16Plain(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                                   const int16_t* table, qlcImgData* source, qlcImgData* destination,
                                   qlcImgData* level, int32_t divisor, int16_t coring)
{
    return applyCurve(firstLine, lastLine, firstColumn, lastColumn, table, source, destination, level, divisor, coring,
                      false);
}

int32_t qlApcCurveStep16::Prepare(const qlApcGainCurve& record, const qlcRawInfo* raw)
{
    // A table already held is kept along with its coring, so a later call with another record
    // changes neither.
    if (m_table)
        return 0;
    m_coring = record.coring;
    if (!qlAllocTable(m_table, QL_APC_CURVE16_ENTRIES))
        return QL_RAW_NO_MEMORY;
    const int32_t s = qlMakeApcGainCurve16(&record, m_table.get(), QL_APC_CURVE16_ENTRIES);
    // A refused curve is reported only if the switches for this raw say so; otherwise the result
    // is 0.
    return s != 0 && qlSwitchesOf(raw).apcRefusedCurveFails ? s : 0;
}

// Works in place: source and destination are the same plane, which is sound because every column
// is read before it is written and depends on no other column. Without a table from Prepare it
// returns QL_RAW_MISSING.
int32_t qlApcCurveStep16::Apply(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                                qlcImgData* plane, qlcImgData* level, int32_t divisor, const qlcRawInfo*) const
{
    return qlApplyApcGainCurve16(firstLine, lastLine, firstColumn, lastColumn, m_table.get(), plane, plane, level,
                                 divisor, m_coring);
}

int32_t qlApcCurveStep16::RunOnPlane(const qlcImgProc& stage, const qlApcParamSet*& set, int curveWord, int plane,
                                     int32_t divisor, int32_t first, int32_t last)
{
    return qlRunCurveOnPlane(*this, stage, set, curveWord, plane, divisor, first, last);
}
