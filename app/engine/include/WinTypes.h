// Win32-layout integer records shared by the whole engine and its callers.
#pragma once

#include <cstdint>

struct tagPOINT {
    int32_t x;
    int32_t y;
};

struct tagSIZE {
    int32_t cx;
    int32_t cy;
};

// Right and bottom are exclusive.
struct tagRECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

static_assert(sizeof(tagPOINT) == 8);
static_assert(sizeof(tagSIZE) == 8);
static_assert(sizeof(tagRECT) == 16);
