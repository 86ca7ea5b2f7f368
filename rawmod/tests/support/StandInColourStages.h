// Stand-ins for the colour stages and the white-balance library, so that a develop runs through
// the framework's real stages end to end: the white balance passes the mosaic on, every other
// colour stage copies its first input's planes (the reduced white balance the decimation's
// caches), and the output stage writes its first input's three planes as RGB.
#pragma once

#include <memory>

#include "develop/qlPipelineTable.h"
#include "develop/qlWhiteBalanceLibrary.h"
#include "support/RawFixtures.h"

namespace rawtest {

// The EC140 graph with the stand-ins for the stages the framework does not make.
const qlPipelineTable& standInPipeline();
// Gains 1024 and a colour result of the gains; counts its calls.
const qlWhiteBalanceLibrary& standInWhiteBalance();

struct WhiteBalanceCalls {
    int measured = 0;   // black-level measurements: once per prepared period
    int evaluated = 0;
    int released = 0;
};
WhiteBalanceCalls& whiteBalanceCalls();

// A test profile that develops through the stand-ins.
std::shared_ptr<TestProfile> withStandIns(const TestProfile& p);

// The samples the stand-in output stage writes for a value of its input's plane (4 x a 12-bit
// sample): 8-bit and 16-bit output.
inline int32_t standInByte(int32_t v)
{
    return v < 0 ? 0 : (v >> 6) > 255 ? 255 : v >> 6;
}
inline int32_t standInWord(int32_t v)
{
    return v < 0 ? 0 : (v >> 2) > 65535 ? 65535 : v >> 2;
}

}  // namespace rawtest
