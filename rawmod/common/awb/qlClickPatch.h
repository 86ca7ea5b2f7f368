// Where the 20 x 20 patch of a click white balance lies on the sensor plane. Each module places
// the patch by its own rule (around the click, or from it); one that would leave the plane, for a
// click near the picture's edge, is moved by the least amount that puts it wholly on the plane,
// so that a click on any pixel of the picture samples 400 pixels of the plane and never reads
// outside it.
#pragma once

#include <stdint.h>

constexpr int32_t kClickPatchSize = 20;

struct qlClickPatch {
    int32_t left, top;
};

// The patch whose first column and row the module's rule gives, moved onto a plane of width x
// height; false (and nothing placed) when the plane is smaller than the patch.
bool qlPlaceClickPatch(int64_t left, int64_t top, int64_t planeWidth, int64_t planeHeight, qlClickPatch* patch);
