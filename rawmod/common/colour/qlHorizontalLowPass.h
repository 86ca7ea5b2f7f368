// The symmetric horizontal low-pass filters of the colour stage, along one line: the centre tap
// first, then those at distance 1, 2, ...; the divisor is a power of two.
#pragma once

#include <stdint.h>

struct qlHorLpfTaps {
    int32_t taps[5];
    int count;
    int32_t divisor;
};
inline constexpr qlHorLpfTaps kQlHorLpf7 = {{16, 13, 8, 3}, 4, 64};
inline constexpr qlHorLpfTaps kQlHorLpf9 = {{28, 21, 18, 7, 4}, 5, 128};

// d[x] for x in [from, to], from s[x - count + 1] ... s[x + count - 1]; eight columns at a time
// where the processor has AVX2.
void qlHorizontalLowPass(const int32_t* s, int32_t* d, int32_t from, int32_t to, const qlHorLpfTaps& filter);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlHorizontalLowPassPlain(const int32_t* s, int32_t* d, int32_t from, int32_t to, const qlHorLpfTaps& filter);
