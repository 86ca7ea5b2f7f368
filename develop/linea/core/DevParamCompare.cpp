// Two sets are compared on copies in which every field that does not act under set A's values
// has been cleared.
#include <cstring>

#include "DevParamSets.h"
#include "DevParamTables.h"

namespace devlib {

namespace {

// A curve is a 16-bit point count followed by room for 12 points of 4 bytes: 2 + 48 = 50.
constexpr uint32_t kCurveSize = 50;
constexpr uint32_t kCurvePoints = 12;

// Fills the set with a copy, so clearing fields later leaves the object's own sets alone. False
// means an unknown kind or at-capture values that could not be had.
bool SetOfKind(qlDevT_RAWObject& object, uint32_t kind, qlDevT_ParamSet& set)
{
    switch (kind) {
    case kAtCapture:
        set = qlDevT_ParamSet{};
        return AtCaptureValues(object, set) == kOk;
    case kEditSet: set = object.edit; return true;
    case kReflectedSet: set = object.reflected; return true;
    default: return false;
    }
}

// Clears a range in both copies at once, which makes it equal for the final memcmp. A field read
// from set A after its exclusion gives 0, so values that decide later steps have to be read first.
class Excluder {
public:
    Excluder(qlDevT_ParamSet& a, qlDevT_ParamSet& b) : m_a(a), m_b(b) {}
    void operator()(uint32_t offset, uint32_t length)
    {
        Clear(m_a, offset, length);
        Clear(m_b, offset, length);
    }
    // The points of each curve beyond set A's own count.
    void CurvePointsBeyondCount(uint32_t curves)
    {
        for (uint32_t c = 0; c < 4; ++c) {
            const uint32_t at = curves + c * kCurveSize;
            const uint32_t count = Get16(m_a, at);
            // With a count of 3 the clearing starts at byte 14 of the curve and covers 36 bytes,
            // up to its end at 50. A count of 12 or more clears nothing, which also keeps the
            // subtraction from wrapping.
            if (count < kCurvePoints)
                (*this)(at + 2 + 4 * count, 4 * (kCurvePoints - count));
        }
    }

private:
    qlDevT_ParamSet& m_a;
    qlDevT_ParamSet& m_b;
};

void ExcludeFamily0(const qlDevT_RAWObject& object, qlDevT_ParamSet& a, Excluder& exclude, bool strict)
{
    const bool ec223 = object.info.modelId == kModelEC223;
    // Both values are taken before any exclusion, because the white-balance field may be cleared
    // below and is still tested after that.
    const int32_t colourMode = Get32(a, ps::kF0ColourMode);
    const int32_t whiteBalance = Get32(a, ps::kF0WhiteBalance);
    auto excludeWbAreas = [&] {
        exclude(ps::kF0WbArea, ps::kF0WbAreaSize);
        if (ec223)
            exclude(ps::kF0Ec223WbArea, ps::kF0Ec223WbAreaSize);
    };
    exclude(ps::kVersion, 4);
    exclude(ps::kF0ModelId, 4);
    exclude(278, 8);
    exclude(ps::kF0Linear, 4);
    exclude(ps::kF0ClickPoint, 4);
    // The family-0 comparison runs over the whole set, so the area of the other family has to be
    // taken out.
    exclude(ps::kF1Area, 222);
    if (colourMode != 100)
        exclude(ps::kF0Tintset, 4);
    // These items count in colour mode 15 on the EC223 and in mode 6 on the other family-0 models.
    if (ec223 ? colourMode != 15 : colourMode != 6) {
        exclude(ps::kF0Item2008, 12);
        if (ec223)
            exclude(ps::kF0Item2024, 16);
    }
    if (colourMode == 4 || colourMode == 5) {
        exclude(ps::kF0WhiteBalance, 4);
        exclude(ps::kF0Temperature, 8);
        excludeWbAreas();
    }
    // The area counts only under white balance -1, and the temperature fields only under 9; any
    // other value drops both.
    if (whiteBalance != -1)
        excludeWbAreas();
    if (whiteBalance != 9)
        exclude(ps::kF0Temperature, 8);
    exclude.CurvePointsBeyondCount(ps::kF0Curves);
    if (!strict) {
        exclude(ps::kF0Item400b, 4);
        exclude(ps::kF0Item200e, 4);
    }
}

void ExcludeFamily1(const qlDevT_RAWObject& object, qlDevT_ParamSet& a, Excluder& exclude, bool strict)
{
    const int32_t colourMode = Get32(a, ps::kF1ColourMode);
    exclude(ps::kF1Linear, 4);
    exclude(ps::kF1ModelId, 8);
    exclude(ps::kF1ClickFlag, 10);
    if (!strict) {
        exclude(ps::kF1Item400b, 4);
        exclude(ps::kF1Item200a, 4);
    }
    if (object.info.tableIndex == 2) {
        if (colourMode != 6)
            exclude(ps::kF1Item2008, 12);
        if (colourMode == 4 || colourMode == 5) {
            exclude(ps::kF1WhiteBalance, 4);
            exclude(ps::kF1WbArea, ps::kF1WbAreaSize);
        }
    } else {
        exclude(ps::kF1ColourMode, 4);
    }
    // In colour modes 4 and 5 with table index 2 the field has just been cleared and reads 0, so
    // this merely clears the same area again.
    if (Get32(a, ps::kF1WhiteBalance) != -1)
        exclude(ps::kF1WbArea, ps::kF1WbAreaSize);
    exclude.CurvePointsBeyondCount(ps::kF1Curves);
}

}  // namespace

// Returns 1 for equal sets. 0 means different, but also that a set could not be obtained or that
// the family is neither 0 nor 1.
int qlDevCompareSets(qlDevT_RAWObject& object, uint32_t kindA, uint32_t kindB, bool strict)
{
    qlDevT_ParamSet a{};
    qlDevT_ParamSet b{};
    if (!SetOfKind(object, kindA, a) || !SetOfKind(object, kindB, b))
        return 0;
    Excluder exclude(a, b);
    if (object.info.family == 0) {
        ExcludeFamily0(object, a, exclude, strict);
        return std::memcmp(a.bytes, b.bytes, kParamSetSize) == 0 ? 1 : 0;
    }
    if (object.info.family == 1) {
        ExcludeFamily1(object, a, exclude, strict);
        // Only the 350 bytes from kF1Linear on are compared, so nothing outside them can make two
        // family-1 sets differ.
        constexpr uint32_t kFrom = ps::kF1Linear;
        constexpr uint32_t kLength = 350;
        return std::memcmp(a.bytes + kFrom, b.bytes + kFrom, kLength) == 0 ? 1 : 0;
    }
    return 0;
}

}  // namespace devlib
