// The tone curve with the brightness folded in: an input sample scaled by the brightness factor,
// capped, and looked up in the curve's table. A develop folds that whole road once into a table
// over the inputs a picture holds and looks each sample up, eight at a time where the processor
// has AVX2; samples outside the folded range take the road itself.
#pragma once

#include <stdint.h>

struct qlToneRoad {
    const int32_t* curve;  // the tone curve's entries
    int32_t entries;
    double factor;         // the brightness factor, up to 2
    double cap;            // the largest scaled input the curve is read at
};

// The road for one input sample.
int32_t qlToneRoadValue(const qlToneRoad& road, int32_t v);

// The road folded over the inputs low ... low + count - 1.
struct qlToneLookup {
    const qlToneRoad* road;
    const int32_t* folded;
    int32_t low;
    int32_t count;
};

// The inputs the folded table covers: past them the road saturates for any factor the
// brightness range gives, and the road is kept only for damaged samples.
constexpr int32_t kToneLookupLow = -1024;
constexpr int32_t kToneLookupCount = 32768 + 1024;

// Fills folded[0 ... count - 1] from the road.
void qlFoldToneRoad(const qlToneRoad& road, int32_t low, int32_t count, int32_t* folded);

// Samples p[left ... right] replaced by their road's values.
void qlToneLookupLine(const qlToneLookup& lookup, int32_t* p, int32_t left, int32_t right);
// The same one sample at a time whatever the processor: the wide loop's plain twin.
void qlToneLookupLinePlain(const qlToneLookup& lookup, int32_t* p, int32_t left, int32_t right);
