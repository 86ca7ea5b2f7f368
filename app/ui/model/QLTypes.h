// Records the user interface passes between its parts by value.
#pragma once

#include <QList>

#include <cstdint>

// The merged panorama as the stitch bridge hands it to the image model; the model reads only the
// handle of the merged DIB, its first field.
struct qlt_SMergedImg {
    unsigned long dibH = 0;
};

// One pair of corresponding points of a joint: a point in each of the two photographs.
struct qlt_STwoPoints {
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
};
static_assert(sizeof(qlt_STwoPoints) == 16);

// The corresponding points of one joint, as the joint-modification dialog numbers its two
// photographs, with the dialog's two flags.
struct qlt_PointInfo {
    int32_t first = 0;
    int32_t second = 0;
    int8_t imageMode = 0;
    int8_t noAdjust = 0;
    QList<qlt_STwoPoints> points;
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
