// The layout record that stages, plane caches and develop steps pass by value: 17 unsigned
// 16-bit words. A VKF file's sensor record has exactly this form.
#pragma once

#include <stdint.h>

typedef struct qlcImgLayout {
    uint16_t recordSize;  // 34
    uint16_t width;
    uint16_t height;
    uint16_t word3;
    uint16_t word4;
    uint16_t left;        // the area a stage computes (for the sensor: the active area)
    uint16_t top;
    uint16_t right;
    uint16_t bottom;
    uint16_t left2;       // the second area (for the sensor: the optical-black strip)
    uint16_t top2;
    uint16_t right2;
    uint16_t bottom2;
    uint16_t tail[4];
} qlcImgLayout;

static_assert(sizeof(qlcImgLayout) == 34, "qlcImgLayout is 17 words");
