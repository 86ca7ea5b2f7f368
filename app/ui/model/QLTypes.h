// Records the user interface passes between its parts by value.
#pragma once

#include <cstdint>

// The merged panorama as the stitch bridge hands it to the image model; the model reads only the
// handle of the merged DIB.
struct qlt_SMergedImg {
    uintptr_t hMergedDib = 0;
};

// QuickDraw-style rectangle: four signed 16-bit values.
struct Rect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

// One joint of the preview: the two photographs (numbered from 1), the joint's ordinal and its
// frame in middle coordinates. It travels as 20 bytes with "showModifyDialog".
struct qlt_SJointInfo {
    int32_t firstIndex = 0;
    int32_t secondIndex = 0;
    int32_t stitchCount = 0;
    Rect frame;
};
static_assert(sizeof(Rect) == 8);
static_assert(sizeof(qlt_SJointInfo) == 20);
