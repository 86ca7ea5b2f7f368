// The line loops of the module's colour stage: luminance and colour differences back to tone-
// mapped red, green and blue, those to clamped colour differences, and the chroma gain with the
// hue crossing. Each runs eight columns at a time where the processor has AVX2, beside a plain
// twin that gives the same values.
#pragma once

#include <stdint.h>

namespace p02 {

// p[0] luminance, p[1] and p[2] the red and blue differences, in; red, green and blue out, each
// less the black level, clamped to -512 ... 8191 and put through tone (8704 entries from -512)
// when there is one.
struct qlTarnRgbLine {
    int32_t* p[3];
    const int32_t* tone;  // null: the clamped values themselves
};
void qlTarnRgbLineApply(const qlTarnRgbLine& line, int32_t from, int32_t to);
void qlTarnRgbLinePlain(const qlTarnRgbLine& line, int32_t from, int32_t to);

// Red, green and blue in; red untouched, the red and blue differences (blue's scaled by k / 8)
// clamped to -4096 ... 4095 in the green and blue lines.
struct qlTarnChromaLine {
    const int32_t* r;
    int32_t *g, *b;
    int32_t k;
};
void qlTarnChromaLineApply(const qlTarnChromaLine& line, int32_t from, int32_t to);
void qlTarnChromaLinePlain(const qlTarnChromaLine& line, int32_t from, int32_t to);

// The clamped differences scaled by gain[max(|cr|, |cb|) / 32] / 128, then each crossed into the
// other by its factor, which grows by the second one where the other is negative.
struct qlTarnChromaGainLine {
    int32_t *cr, *cb;
    const int32_t* gain;  // 256 entries
    int32_t a16, a17, a18, a19;
};
void qlTarnChromaGainLineApply(const qlTarnChromaGainLine& line, int32_t from, int32_t to);
void qlTarnChromaGainLinePlain(const qlTarnChromaGainLine& line, int32_t from, int32_t to);

}  // namespace p02
