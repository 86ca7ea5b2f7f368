// The tone-curve output stream: a stream in front of the client's that passes every RGB pixel
// written to it (8-bit samples, or 16-bit ones when its input bits are 16) through the parameter
// block's tone curves (one per channel, then the master) and forwards it, keeping the untoned bytes in a fill cache when given one; and the
// replay of such a cache through new curves, in place of a develop that changed only its curves.
#pragma once

#include <stdint.h>

#include "qlcToneCurveCash.h"
#include "qllStream.h"

namespace p01 {

constexpr int32_t kToneItemId = 0x5017;
constexpr int32_t kToneEntries = 65536;
// The curves in the parameter body (the block without its first six bytes): master, then
// channels 0, 1 and 2.
constexpr size_t kToneBodyOffsets[4] = {278, 328, 378, 428};

struct qlToneContext {
    qllStream* target;
    int32_t itemId;
    uint16_t* channel[3];  // T0, T1, T2
    uint16_t* master;      // Tm
    uint16_t inputBits;
    uint16_t outputBits;
    uint8_t* conversion;
    uint32_t conversionLength;
    qlcToneCurveCash* replay;
    qlcToneCurveCash* fill;
    uint32_t fillOffset;
};

// 7 for an item id other than 0x5017, 3 when memory runs out; else the stream, its tables built
// from the body's curves (an unused curve passes values through).
qllStream* qlCreateToneCurveStream(int32_t itemId, const uint8_t* body, uint16_t inputBits, uint16_t outputBits,
                                   qllStream* target, qlcToneCurveCash* replay, qlcToneCurveCash* fill,
                                   int32_t* status);
// Writes the replay cache's lines through the context's tables to the target, with the target's
// progress reports; the first failure is returned (after the target is closed, for a write).
int32_t qlReplayToneCurveCache(qlToneContext* context);
// The stream's context, for a replay.
qlToneContext* qlToneContextOf(qllStream* stream);
// Frees the stream, its context, its tables and its conversion buffer; null-safe.
void VkfPlay_FreeToneWrapper(qllStream* stream);

}  // namespace p01
