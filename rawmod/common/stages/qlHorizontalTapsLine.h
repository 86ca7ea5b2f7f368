// A horizontal filter of up to nine taps along one line, columns from ... to: the taps' 32-bit
// sum centred on each column, divided by the normaliser toward zero unless undivided; eight
// columns at a time where the processor has AVX2.
#pragma once

#include <stdint.h>

struct qlHorizontalTaps {
    const int32_t* taps;
    int32_t count;        // odd, at most 9
    int32_t normaliser;   // not zero
    bool undivided;
};

void qlFilterTapsLine(const int32_t* in, int32_t* out, const qlHorizontalTaps& filter, int32_t from, int32_t to);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlFilterTapsLinePlain(const int32_t* in, int32_t* out, const qlHorizontalTaps& filter, int32_t from,
                           int32_t to);
