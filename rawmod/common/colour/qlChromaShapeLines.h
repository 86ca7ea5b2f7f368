// The last two shapes of the colour differences along one line: the colour style's chroma gain,
// looked up by the larger difference, and the picture's hue mixing of each difference into the
// other.
#pragma once

#include <stdint.h>

// cr[x], cb[x] times gains[min(max(|cr|, |cb|) / 32, entries - 1)] / 128 (toward zero).
struct qlChromaGainLine {
    const int32_t* gains;
    int32_t entries;
    int32_t *cr, *cb;
};

void qlChromaGainLineApply(const qlChromaGainLine& line, int32_t left, int32_t right);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlChromaGainLinePlain(const qlChromaGainLine& line, int32_t left, int32_t right);

// cr += cb x (8 w19, plus 8 w17 where cb < 0) / 1024, cb += cr x (8 w18, plus 8 w16 where cr < 0)
// / 1024, both from the differences before the mix.
struct qlHueMixLine {
    int32_t w16, w17, w18, w19;
    int32_t *cr, *cb;
};

void qlHueMixLineApply(const qlHueMixLine& line, int32_t left, int32_t right);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlHueMixLinePlain(const qlHueMixLine& line, int32_t left, int32_t right);
