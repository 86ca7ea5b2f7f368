// Records the user interface passes between its parts by value.
#pragma once

#include "WinTypes.h"

#include <QList>

#include <cstdint>

// Left, top, width and height.
struct qlt_Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct qlt_SFraction {
    int32_t numerator = 0;
    int32_t denominator = 0;
};

// One pair of corresponding points in middle-image pixels of the two photographs of a joint.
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

// The merged panorama as the stitch bridge keeps it and hands it to the image model. Rectangles
// named mid* are in middle coordinates (the preview's pixels), org* in full-size coordinates.
// The DIB and the placement quads belong to the engine until its stitch is terminated.
struct qlt_SMergedImg {
    unsigned long dibH = 0;
    int16_t mergeCnt = 0;
    tagPOINT** secImgPlacePtPP = nullptr;  // per photograph: left-top, left-bottom, right-bottom, right-top
    tagRECT midCropRect{};
    tagRECT orgCropRect{};
    tagRECT midDefaultCropRect{};
    tagRECT orgDefaultCropRect{};
    uint16_t midLeftCutPos = 0;
    uint16_t midRightCutPos = 0;
    qlt_Rect midNoCutBounds{};
    qlt_Rect midCutBounds{};
    qlt_Rect orgNoCutBounds{};
    qlt_Rect orgCutBounds{};
    int16_t mergeCntMax = 0;  // joins of the whole stitch
    int16_t mergeCntNow = 0;  // largest number of joins merged so far
    int horNoOfImg = 0;
    int verNoOfImg = 0;
    int mapping = 0;  // 0 sphere, 1 vertical cylinder, 2 horizontal cylinder, 3 plane, 4 none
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
