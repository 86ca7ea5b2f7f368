#include "support/Ec223StandInStages.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "develop/qlPipelineDerivation.h"
#include "qlEC223DevelopLines.h"
#include "qlEC223Graph.h"
#include "qlEC223StageMakers.h"
#include "qllStream.h"
#include "stages/qlcOutputProc.h"

namespace rawtest {

namespace {

// Looks in the full graph first, so its entry wins for an id that both graphs hold. An id in
// neither gets the full graph's first entry, which keeps the returned reference valid.
const qlStageEntry& entryOf(qlStageId id)
{
    for (const qlPipelineTable* g : {&ec223::qlEC223FullGraph(), &ec223::qlEC223ReducedGraph()})
        if (const qlStageEntry* e = ec223::qlEC223StageEntry(*g, id))
            return *e;
    return ec223::qlEC223FullGraph().stages[0];
}

// Copies its first input's plane 0 into each of its own planes (the entry's window and planes,
// so that its consumers find the rings they read).
class PassThrough : public qlcImgProc {
public:
    PassThrough(const qlStageEntry& e, qlcImgLayout layout)
        : qlcImgProc("stand-in", e.window, layout, 4, e.planes)
    {
        m_kind = e.kind;
    }
    int32_t ProcessLines(int32_t first, int32_t last) override
    {
        qlcImgProc* in = Input(0);
        if (!in)
            return 98;
        // The two layouts may differ in width, so the copy stops at the narrower one; output
        // columns past the input's width are not written.
        const int32_t width = std::min<int32_t>(Layout().width, in->Layout().width);
        for (int32_t o = first; o <= last; ++o) {
            const int32_t* src = in->GetLineData(o, 0);
            for (int p = 0; p < PlaneCount(); ++p) {
                int32_t* out = GetLineData(o, p);
                if (!src || !out)
                    return 98;
                std::copy(src, src + width, out);
            }
        }
        return 0;
    }
};

// Writes its first input's plane 0 over the rectangle's columns as grey RGB.
class GreyOutput : public qlcOutputProc {
public:
    // Asks for no planes of its own (the last argument, 0), so WriteLine takes its samples
    // straight from the input's line.
    GreyOutput(const qlStageBuild& b)
        : qlcOutputProc("stand-in", 1, b.processing, 4, 0),
          m_rectangle(b.output),
          m_wide(qlOutputSampleBytes(b) == 2),
          m_fullSize(b.scale == kFullScale)
    {
        m_kind = entryOf(kYuv2RgbOut).kind;
    }
    int32_t ProcessLines(int32_t, int32_t) override { return Input(0) ? 0 : 98; }
    int32_t WriteLine(qllStream* out) override
    {
        const int32_t* line = Input(0) ? Input(0)->GetLineData(0, 0) : nullptr;
        if (!line)
            return 98;
        std::vector<uint8_t> row;
        // Both edges are inclusive: columns 10 to 13 make 4 pixels, so 12 bytes at 8 bits or 24 at
        // 16 bits.
        for (int32_t x = m_rectangle.left; x <= m_rectangle.right; ++x)
            for (int k = 0; k < 3; ++k) {
                if (m_wide) {
                    // Low byte first: a sample of 2048 becomes the word 32768, written as 0x00,
                    // 0x80.
                    const uint16_t w = ec223StandInWord(line[x]);
                    row.push_back(uint8_t(w));
                    row.push_back(uint8_t(w >> 8));
                } else {
                    row.push_back(ec223StandInByte(line[x], m_fullSize));
                }
            }
        qllStatus st = 0;
        uint32_t length = uint32_t(row.size());
        out->write(out->context, row.data(), &length, &st);
        return st;
    }

private:
    qlcImgLayout m_rectangle;
    bool m_wide;
    bool m_fullSize;
};

// A maker receives only the build, which does not tell it the stage id, so the id is fixed as a
// template argument.
template <size_t Id>
std::unique_ptr<qlcImgProc> standIn(const qlStageBuild& b)
{
    if (qlStageId(Id) == kYuv2RgbOut)
        return std::make_unique<GreyOutput>(b);
    return std::make_unique<PassThrough>(entryOf(qlStageId(Id)), b.processing);
}

template <size_t... Ids>
constexpr std::array<qlStageMaker, sizeof...(Ids)> standIns(std::index_sequence<Ids...>)
{
    return {&standIn<Ids>...};
}

constexpr auto kStandIns = standIns(std::make_index_sequence<kMaxStages>());

qlStageMaker standInOf(qlStageId id)
{
    // The array is indexed by stage id, so the bound is checked first; an id at or past kMaxStages
    // has no maker.
    return id < kMaxStages ? kStandIns[id] : nullptr;
}

qlStageMaker headOrStandIn(qlStageId id)
{
    for (qlStageId head : {kSrcStrmReader, kPreHokanVH, kPreMabiki, kPreWB_MakeRGBGOG})
        if (id == head)
            return ec223::qlEC223StageMaker(id);
    return standInOf(id);
}

qlPipelineChanges makersFrom(qlStageMakerLookup lookup)
{
    qlPipelineChanges changes;
    changes.moduleMakers = lookup;
    return changes;
}

const qlPipelineTable& passThroughFull()
{
    // Built at the first call and kept in the static, so the returned reference stays valid
    // between develops.
    static const qlDerivedPipeline g(ec223::qlEC223FullGraph(), makersFrom(&headOrStandIn));
    return g.table();
}

const qlPipelineTable& passThroughReduced()
{
    static const qlDerivedPipeline g(ec223::qlEC223ReducedGraph(), makersFrom(&headOrStandIn));
    return g.table();
}

const qlPipelineTable& passThroughAt512()
{
    static const qlDerivedPipeline g(ec223::qlEC223At512Graph(), makersFrom(&headOrStandIn));
    return g.table();
}

int32_t passThroughLines(qlcRawInfo& raw, ec223::qlDevelopBand& band)
{
    return ec223::qlDevelopLinesOn(passThroughFull(), raw, band);
}

int32_t passThroughAt512Develop(qlcRawInfo& raw, uint8_t outputKind, qllStream* out)
{
    return ec223::qlDevelopAt512On(passThroughAt512(), raw, outputKind, out);
}

int32_t passThroughScaled(qlcRawInfo& raw, uint8_t outputKind, qllStream* out)
{
    return ec223::qlDevelopScaledOn(passThroughReduced(), raw, outputKind, out);
}

}  // namespace

// The order matters: the last two functions have the same signature, so swapping them would still
// compile but run the wrong graph.
const ec223::qlEC223Develops kEc223PassThroughDevelops = {&passThroughLines, &passThroughAt512Develop,
                                                           &passThroughScaled};

// Both classes are local to this source, so tests elsewhere cannot name them and need this check.
// A null stage gives false.
bool isEc223StandIn(const qlcImgProc* stage)
{
    return dynamic_cast<const PassThrough*>(stage) || dynamic_cast<const GreyOutput*>(stage);
}

}  // namespace rawtest
