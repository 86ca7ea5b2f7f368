/*
 * Lets a caller that holds nothing but raw byte blocks drive the AWB library. The state block
 * carries one AwbLibrary, constructed by whichever call comes first and shared by those after it
 * until Release. The work area carries statistics between calls: IntegrateBlocks fills it and
 * Evaluate reads it back, so the integration must come first. Most functions forward to the qlAwb
 * functions and pass their status on.
 */
#include "awb/qlAwbDriver.h"

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "awb/AwbLibrary.h"
#include "awb/qlAwbEvaluate.h"
#include "awb/qlAwbIntegration.h"
#include "develop/qlDevelopRequest.h"
#include "module/qlcRawInfo.h"

namespace {

// The library is freed with the state block, on failure without any call: it must hold
// nothing outside itself.
static_assert(std::is_trivially_destructible_v<AwbLibrary>);
// The RAW object's work area holds the statistics of one integration.
constexpr uint32_t kWorkAreaBytes = 18432;
// IntegrateBlocks and ReadWork copy the whole record to and from the caller's bytes, so a larger
// record would run past the work area.
static_assert(sizeof(AwbWorkArea) <= kWorkAreaBytes);

// Layout laid over the caller's state block, which must be aligned for AwbLibrary. A fresh block
// must not hold kMade in its first word, or its bytes would be taken for a finished library.
struct State {
    uint32_t made;  // the library below has been constructed
    alignas(AwbLibrary) unsigned char library[sizeof(AwbLibrary)];
};
constexpr uint32_t kMade = 0x41574221;

AwbLibrary& Library(void* state, const AwbGeneration& generation)
{
    State& s = *static_cast<State*>(state);
    if (s.made != kMade) {
        // The generation counts at construction alone: a later call with another one still gets
        // the library made here. The marker follows the constructor, so it stands for a complete
        // object.
        new (s.library) AwbLibrary(generation);
        s.made = kMade;
    }
    return *std::launder(reinterpret_cast<AwbLibrary*>(s.library));
}

// The RAW object's work area is a byte array; the statistics are copied through a record of
// their own alignment.
AwbWorkArea ReadWork(const uint8_t* bytes)
{
    AwbWorkArea w;
    std::memcpy(static_cast<void*>(&w), bytes, sizeof w);
    return w;
}

}  // namespace

namespace awbdriver {

AwbLibrary& LibraryIn(const AwbGeneration& g, void* state)
{
    return Library(state, g);
}

const uint32_t kStateBytes = sizeof(State);
const uint32_t kWorkBytes = kWorkAreaBytes;

int32_t SetupGeometry(const AwbGeneration& g, void* state, const qlDevelopInfo* info, qlAwbGeometry* out)
{
    // Called for its effect: the library exists from here on.
    Library(state, g);
    // The strip's evened rows are written back into the RAW object's own information.
    return qlAwbSetupGeometry(*const_cast<qlDevelopInfo*>(info), out);
}

int32_t MeasureBlackLevel(void*, qlAwbGeometry* geometry, const qlDevelopInfo*, qllStream* plane, int32_t sums[4],
                          int32_t counts[4])
{
    return qlAwbMeasureBlackLevel(*geometry, plane, sums, counts);
}

int32_t SetParameters(const AwbGeneration& g, void* state, const qlDevelopInfo* info, const int32_t sums[4],
                      const int32_t counts[4], int32_t setting)
{
    return qlAwbSetParameters(Library(state, g), *info, sums, counts, setting);
}

int32_t IntegrateBlocks(const AwbGeneration& g, void* state, qlAwbGeometry* geometry, const qlDevelopInfo* info,
                        qllStream* plane, const int32_t*, const int32_t*, int32_t, uint8_t* workArea)
{
    std::unique_ptr<AwbWorkArea> work(new (std::nothrow) AwbWorkArea{});
    if (!work)
        return QL_RAW_NO_MEMORY;
    const int32_t s = qlAwbIntegrateBlocks(Library(state, g), *geometry, *info, plane, work.get());
    // Copied back even when the integration failed, so the caller must go by the status, not by
    // the contents.
    std::memcpy(workArea, static_cast<const void*>(work.get()), sizeof *work);
    return s;
}

int32_t SubtractBlackLevel(void*, qlAwbGeometry* geometry, const qlDevelopInfo*, qllStream* plane,
                           const int32_t sums[4], const int32_t counts[4])
{
    return qlAwbSubtractBlackLevel(*geometry, plane, sums, counts);
}

int32_t SetWbMode(const AwbGeneration& g, void* state, int32_t setting)
{
    return qlAwbSetWbMode(Library(state, g), setting);
}

int32_t SetMatrixOption(const AwbGeneration& g, void* state, int32_t option)
{
    return Library(state, g).play.SetMatrixOption(option) == 0 ? 0 : 2;
}

int32_t Evaluate(const AwbGeneration& g, uint32_t key, void* state, qllStream* plane, qlAwbGeometry* geometry,
                 const qlDevelopInfo* info, int16_t* wbResult, const uint8_t* body, uint8_t* workArea)
{
    qlcDevelopParams block{};
    std::memcpy(reinterpret_cast<uint8_t*>(&block) + QL_PARAMS_BODY_OFFSET, body, QL_PARAMS_READ_BYTES - QL_PARAMS_BODY_OFFSET);
    // Comes after the body, so the caller's result wins wherever the two ranges overlap.
    std::memcpy(reinterpret_cast<uint8_t*>(&block) + QL_WB_RESULT_OFFSET, wbResult, QL_WB_RESULT_BYTES);
    const std::unique_ptr<AwbWorkArea> work(new (std::nothrow) AwbWorkArea(ReadWork(workArea)));
    if (!work)
        return QL_RAW_NO_MEMORY;
    const int32_t s = qlAwbEvaluate(Library(state, g), plane, *geometry, *info, key, *work, block);
    // On failure the caller's result keeps its former values.
    if (s == 0)
        std::memcpy(wbResult, reinterpret_cast<const uint8_t*>(&block) + QL_WB_RESULT_OFFSET, QL_WB_RESULT_BYTES);
    return s;
}

int32_t ColourResult(const AwbGeneration& g, void* state, const int32_t gains[4], int16_t result[29])
{
    return Library(state, g).play.GetColorResult(gains, result) == 0 ? 0 : 2;
}

int32_t Release(const AwbGeneration& g, void* state)
{
    const int32_t s = qlAwbRelease(Library(state, g));
    // Cleared whatever the release returned; the next call then constructs a new library over the
    // old bytes, which needs no destructor call.
    static_cast<State*>(state)->made = 0;
    return s;
}

}  // namespace awbdriver
