/*
 * Lets a develop run through to RGB bytes with trivial arithmetic in place of the colour stages
 * and the white-balance calls. withStandIns gives a profile copy two tables: a pipeline whose
 * maker function answers for the stages the framework doesn't make, and a set of white-balance
 * functions. The stages pull their lines from input 0 and answer 98 when an input or a line is
 * missing. The white-balance functions keep no state except the counters in g_calls, which the
 * whole process shares.
 */
#include "support/StandInColourStages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "develop/qlStageMakers.h"
#include "firstline/qlFirstLinePipeline.h"
#include "stages/qlcCashImgProc.h"
#include "stages/qlcOutputProc.h"

namespace rawtest {

namespace {

const qlStageEntry& entryOf(qlStageId id)
{
    for (const qlStageEntry& s : qlFirstLinePipeline().stages)
        if (s.id == id)
            return s;
    return qlFirstLinePipeline().stages[0];
}

// Copies plane p of its first input (plane 0 when the input has fewer) into its own plane p.
class CopyStage : public qlcImgProc {
public:
    // A limit of 0 means that samples are copied without a ceiling.
    CopyStage(const qlStageEntry& entry, qlcImgLayout layout, int32_t limit)
        : qlcImgProc("", entry.window, layout, 4, entry.planes), m_limit(limit)
    {
        m_kind = entry.kind;
    }
    int32_t ProcessLines(int32_t first, int32_t last) override
    {
        qlcImgProc* in = Input(0);
        if (!in)
            return 98;
        // The decimation stage's samples are taken from its plane caches, so it needs a path of
        // its own.
        auto* decimation = dynamic_cast<qlcPreMabikiProcs*>(in);
        for (int32_t o = first; o <= last; ++o)
            for (int p = 0; p < PlaneCount(); ++p) {
                int32_t* out = GetLineData(o, p);
                if (!out)
                    return 98;
                if (decimation) {
                    if (const int32_t s = fromCache(*decimation, o, p, out))
                        return s;
                    continue;
                }
                // With a two-plane input, p = 2 reads plane 1; plane 0 is tried next if that plane
                // has no line.
                const int32_t* src = in->GetLineData(o, std::min(p, in->PlaneCount() - 1));
                if (!src)
                    src = in->GetLineData(o, 0);
                if (!src)
                    return 98;
                const int32_t width = std::min<int32_t>(Layout().width, in->Layout().width);
                // Only the upper end is limited: with 4095, a sample of 5000 becomes 4095 while -3
                // stays -3.
                for (int32_t x = 0; x < width; ++x)
                    out[x] = m_limit ? std::min(src[x], m_limit) : src[x];
            }
        return 0;
    }

private:
    // Plane 0 comes from cache 0, plane 1 from cache 1 and any higher plane from cache 3. Columns
    // outside the cache's left to right range are left unwritten, and m_limit isn't applied here.
    int32_t fromCache(qlcPreMabikiProcs& d, int32_t o, int p, int32_t* out) const
    {
        qlcPlaneCash* cache = p == 0 ? d.GetCashData0() : p == 1 ? d.GetCashData1() : d.GetCashData3();
        const uint16_t* line = cache ? cache->GetLine(o) : nullptr;
        if (!line)
            return 98;
        for (int32_t x = cache->Layout().left; x <= cache->Layout().right && x < Layout().width; ++x)
            out[x] = line[x];
        return 0;
    }
    int32_t m_limit;
};

// Writes columns A.left ... A.right of its first input's planes 0, 1, 2 as R, G, B.
class OutputStage : public qlcOutputProc {
public:
    OutputStage(const qlStageBuild& b)
        : qlcOutputProc("", 1, widened(b.processing), 4, 1), m_output(b.output), m_wide(b.outputKind == 7)
    {
        m_kind = 28;
    }
    // Nothing is computed ahead; the samples are made in WriteLine, straight from the input's
    // planes.
    int32_t ProcessLines(int32_t, int32_t) override { return Input(0) ? 0 : 98; }
    int32_t WriteLine(qllStream* stream) override
    {
        std::vector<uint8_t> bytes;
        for (int32_t x = m_output.left; x <= m_output.right; ++x)
            for (int c = 0; c < 3; ++c) {
                const int32_t* line = Input(0)->GetLineData(0, c);
                if (!line)
                    return 98;
                if (m_wide) {
                    // Low byte first: an input of 16380 becomes 4095, written as FF 0F. The 8-bit
                    // branch turns the same value into 255.
                    const uint16_t w = uint16_t(standInWord(line[x]));
                    bytes.push_back(uint8_t(w & 0xFF));
                    bytes.push_back(uint8_t(w >> 8));
                } else {
                    bytes.push_back(uint8_t(standInByte(line[x])));
                }
            }
        uint32_t length = uint32_t(bytes.size());
        qllStatus status = 0;
        stream->write(stream->context, bytes.data(), &length, &status);
        return status;
    }

private:
    static qlcImgLayout widened(qlcImgLayout l)
    {
        // Three samples per pixel: 3160 becomes 9480. The 16-bit field holds the result for widths
        // up to 21845.
        l.width = uint16_t(l.width * 3);
        return l;
    }
    qlcImgLayout m_output;
    bool m_wide;
};

// The id is a template argument because a maker receives only the build data; each id thus gets a
// plain function of its own.
template <qlStageId Id>
std::unique_ptr<qlcImgProc> standIn(const qlStageBuild& b)
{
    if constexpr (Id == kYuv2RgbOut)
        return std::make_unique<OutputStage>(b);
    else
        return std::make_unique<CopyStage>(entryOf(Id), b.processing, Id == kWB ? 4095 : 0);
}

template <size_t... I>
constexpr std::array<qlStageMaker, sizeof...(I)> allStandIns(std::index_sequence<I...>)
{
    return {&standIn<qlStageId(I)>...};
}

qlStageMaker standInMaker(qlStageId id)
{
    // Indexed by stage id, so the range check below has to come before the lookup.
    static constexpr auto kMakers = allStandIns(std::make_index_sequence<kFrameworkStageCount>());
    // Only what the framework leaves to the colour stages.
    if (id >= kFrameworkStageCount || qlFrameworkStageMaker(id))
        return nullptr;
    return kMakers[id];
}

WhiteBalanceCalls g_calls;

int32_t geometry(void*, const qlDevelopInfo* info, qlAwbGeometry* g)
{
    const qlcImgLayout& s = info->sensor;
    *g = qlAwbGeometry{};
    g->width = s.width;
    g->height = s.height;
    g->activeLeft = s.left;
    g->activeTop = s.top;
    return 0;
}

int32_t measure(void*, qlAwbGeometry*, const qlDevelopInfo*, qllStream* plane, int32_t sums[4], int32_t counts[4])
{
    ++g_calls.measured;
    // A sum of 0 over a count of 1 gives a mean of 0 without a zero divisor.
    for (int k = 0; k < 4; ++k)
        sums[k] = 0, counts[k] = 1;
    return plane ? 0 : 98;
}

int32_t setParameters(void*, const qlDevelopInfo*, const int32_t*, const int32_t*, int32_t)
{
    return 0;
}

int32_t integrate(void*, qlAwbGeometry*, const qlDevelopInfo*, qllStream*, const int32_t*, const int32_t*, int32_t,
                  uint8_t*)
{
    return 0;
}

int32_t subtract(void*, qlAwbGeometry*, const qlDevelopInfo*, qllStream*, const int32_t*, const int32_t*)
{
    return 0;
}

int32_t setting(void*, int32_t)
{
    return 0;
}

int32_t evaluate(void*, qllStream*, qlAwbGeometry*, const qlDevelopInfo*, int16_t* result, const uint8_t*, uint8_t*)
{
    ++g_calls.evaluated;
    result[0] = 1;
    const int32_t gains[4] = {1024, 1024, 1024, 1024};
    // The four 32-bit gains fill words 1 to 8 behind the leading 1; they are copied as bytes since
    // result + 1 need not be aligned for int32_t.
    std::memcpy(result + 1, gains, sizeof gains);
    return 0;
}

int32_t colourResult(void*, const int32_t gains[4], int16_t result[29])
{
    // A gain of 1024 becomes 64. Words 4 to 28 of the result keep what the caller had in them.
    for (int k = 0; k < 4; ++k)
        result[k] = int16_t(gains[k] >> 4);
    return 0;
}

int32_t release(void*)
{
    ++g_calls.released;
    return 0;
}

constexpr qlWhiteBalanceLibrary kStandInWb = {64,      &geometry, &measure,  &setParameters, &integrate, &subtract,
                                              &setting, &setting,  &evaluate, &colourResult,  &release};

}  // namespace

const qlPipelineTable& standInPipeline()
{
    static const qlPipelineTable table = [] {
        qlPipelineTable t = qlFirstLinePipeline();
        t.moduleMakers = &standInMaker;
        return t;
    }();
    return table;
}

const qlWhiteBalanceLibrary& standInWhiteBalance()
{
    return kStandInWb;
}

WhiteBalanceCalls& whiteBalanceCalls()
{
    return g_calls;
}

std::shared_ptr<TestProfile> withStandIns(const TestProfile& p)
{
    auto copy = std::make_shared<TestProfile>(p);
    // The copied profile would otherwise still refer to p's list instead of the one the copy owns.
    copy->profile.fixedValues = copy->fixedValues;
    copy->profile.pipeline = &standInPipeline;
    copy->profile.whiteBalance = &kStandInWb;
    return copy;
}

}  // namespace rawtest
