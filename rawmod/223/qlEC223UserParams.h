// The user parameter block of an EC223 develop: bytes 6 to 347 of the caller's parameter block,
// kept in the develop context, with the white-balance result as its last 26 bytes. Packed,
// little-endian, as the develop library lays it out.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace ec223 {

#pragma pack(push, 1)

struct qlWbResult {
    int16_t wbDone;  // nonzero: the values are valid and white balance is not computed again
    int32_t wbGainR;   // channel 1: even rows, even columns
    int32_t wbGainG1;  // channel 0: even rows, odd columns
    int32_t wbGainG2;  // channel 3: odd rows, even columns
    int32_t wbGainB;   // channel 2: odd rows, odd columns
    int32_t wbTemperature;
    int32_t wbTint;
};

struct qlEC223UserParams {
    int16_t plainDevelop;  // 1 forces the exposure to 0
    int16_t word2;         // cleared when the settings at capture are taken
    uint8_t unread4[18];
    int32_t wbMode;        // -1: from the clicked point; 6: as shot
    int32_t wbClickPoint;  // x in the high 16 bits, y in the low 16 bits (signed); 0x7FFFFFFF: none
    int32_t colourTemp;    // mode 9: 2000 ... 10000
    int32_t colourTint;    // mode 9: -100 ... 100
    int32_t colourEffect;
    int32_t stepA;
    int32_t stepB;
    int32_t levelC;        // 0 ... 10, 5 neutral
    int32_t word54;        // cleared when the settings at capture are taken
    int32_t exposure;
    int16_t word62;        // set to 1 when the settings at capture are taken
    int32_t vk2NrOn;       // the VK2 luminance noise reduction of the full-size graph
    uint8_t toneCurves[200];  // four curves (master, R, G, B): a point count, twelve points
    uint8_t unread268[32];
    int32_t tintAdjust[4];    // the custom colour effect's four adjustments, -2 ... 2 each
    qlWbResult wbResult;
};

#pragma pack(pop)

static_assert(sizeof(qlWbResult) == 26, "white-balance result");
static_assert(sizeof(qlEC223UserParams) == 342, "user parameter block");
static_assert(offsetof(qlEC223UserParams, wbMode) == 22, "user parameter block");
static_assert(offsetof(qlEC223UserParams, colourEffect) == 38, "user parameter block");
static_assert(offsetof(qlEC223UserParams, exposure) == 58, "user parameter block");
static_assert(offsetof(qlEC223UserParams, word62) == 62, "user parameter block");
static_assert(offsetof(qlEC223UserParams, vk2NrOn) == 64, "user parameter block");
static_assert(offsetof(qlEC223UserParams, toneCurves) == 68, "user parameter block");
static_assert(offsetof(qlEC223UserParams, tintAdjust) == 300, "user parameter block");
static_assert(offsetof(qlEC223UserParams, wbResult) == 316, "user parameter block");

// Where the user block starts in the caller's 348-byte block, and the values-given flag there.
enum { QL_EC223_PARAMS_BYTES = 348, QL_EC223_USER_OFFSET = 6, QL_EC223_VALUES_GIVEN_OFFSET = 2 };

// The white-balance result a develop starts its computation from.
constexpr qlWbResult kDefaultWbResult = {1, 800, 1024, 1024, 1024, 0, 0};

}  // namespace ec223
