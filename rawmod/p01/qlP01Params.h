// The 484-byte develop parameter block the develop library passes to this module, as far as
// the module reads and writes it: byte offsets, since the block crosses the bundle border as
// bytes. The body is the block without its first six bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace p01 {

constexpr size_t kParamsBytes = 484;
constexpr size_t kParamsBodyOffset = 6;
constexpr size_t kWbModeOffset = 40;            // s16
constexpr size_t kWbDataOffset = 52;            // 44 bytes; its first s16 says they are computed
constexpr size_t kWbDataBytes = 44;
constexpr size_t kToneSectionOffset = 284;      // four 50-byte curves: master, channels 0, 1, 2
constexpr size_t kToneCurveBytes = 50;

// The white-balance modes whose data is the caller's own and so part of what a develop is.
constexpr int16_t kWbModeClick = -1;
constexpr int16_t kWbModeCustom = 6;

// Two blocks ask for the same develop when their bodies agree once the tone curves of the
// first are copied into the second and the white-balance data of each is cleared unless its
// mode is click or custom. Tone curves never count: a tone-curve change is replayed.
bool qlSameDevelopIgnoringTone(const uint8_t* block, const uint8_t* other);

}  // namespace p01
