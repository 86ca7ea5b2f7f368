// A probe of the EC223 develops' geometry: pass-throughs, marked as such by their class, for
// every stage after the graphs' heads (the reader, the reduced path's interpolation, decimation
// and white balance), each copying its first input's plane 0 into each of its planes, and an
// output stage that writes that plane as grey RGB, so that a develop's rows and columns can be
// told from the sensor's.
#pragma once

#include <stdint.h>

#include "develop/qlPipelineTable.h"
#include "qlEC223Driver.h"

namespace rawtest {

// The develops through the graphs' heads and the pass-throughs: what they write is the head's
// plane 0.
extern const ec223::qlEC223Develops kEc223PassThroughDevelops;

// What the stand-in output writes for a sample of its input's plane 0: 8-bit and 16-bit values,
// at full size (12-bit sensor samples) and at reduced sizes (samples of the reduced white
// balance, up to 14 bits).
inline uint8_t ec223StandInByte(int32_t v, bool fullSize)
{
    const int32_t b = v >> (fullSize ? 4 : 6);
    return uint8_t(b < 0 ? 0 : b > 255 ? 255 : b);
}
inline uint16_t ec223StandInWord(int32_t v)
{
    return uint16_t(v < 0 ? 0 : v > 4095 ? 65535 : v << 4);
}

// Whether the stage of a built graph is a stand-in.
bool isEc223StandIn(const class qlcImgProc* stage);

}  // namespace rawtest
