// The two stored forms of develop settings, both big-endian: the 204-byte tone-curve file and
// the parameter stream (a whole parameter set, then the Tintset block when the colour mode uses
// it). Reading a parameter stream also takes the two older versions of the set.
#pragma once

#include <cstdint>

#include "DevRawObject.h"

namespace devlib {

constexpr uint32_t kToneCurveFileSize = 204;
constexpr uint32_t kToneCurveMagic = 0x10000001;
constexpr uint32_t kOlderSetLargest = 696;

namespace filekind {
constexpr uint32_t kCurvesA = 0x5013;
constexpr uint32_t kCurvesB = 0x5016;
constexpr uint32_t kCurvesC = 0x5017;
constexpr uint32_t kParamStream = 0x7021;
constexpr uint32_t kTintset = 0x6010;
}  // namespace filekind

// Turns a set between memory order and stream order (the same swap both ways). The EC223 tail
// is converted only for that model; family1Only limits the swap to the family-1 area.
void SwapParamSet(uint8_t* bytes, bool ec223Tail, bool family1Only = false);

// The set read from stored bytes, in memory order with version 0x8003; what the stream held of
// an older layout is moved to its current place. 81 for a stream too short to hold a version.
struct DecodedSet {
    qlDevT_ParamSet set;
};
// stored: the first read (692 bytes at most); older: a second read of the stored size when the
// version asks for it (else null).
DecodedSet DecodeParamSet(const uint8_t* stored, const uint8_t* older);
// The stored size an older version asks to be read again, or 0 when the first read is enough.
uint32_t OlderLayoutSize(const uint8_t* stored);

int32_t qlDevReadToneCurveFile(qllStream* file, qlDevT_RAWObject& object);
int32_t qlDevWriteToneCurveFile(qlDevT_RAWObject& object, qllStream* file);
int32_t qlDevCopyStrmPrmToRawObj(qllStream* stream, qlDevT_RAWObject& object);
int32_t qlDevCopyRawObjPrmToStrm(qlDevT_RAWObject& object, qllStream* stream);

}  // namespace devlib
