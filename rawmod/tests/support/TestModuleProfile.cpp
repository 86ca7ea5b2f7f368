/*
 * Makes a profile that departs from the small EC140-like one wherever a module may: a shifted
 * develop-information record, a replaced stage, a decoder of its own and changed codec switches.
 * The layout's offsets and the fixed values' slots move by the same lead and have to stay in step.
 * The decoder and the replaced stage's maker count their calls in testModuleCounts, so a test can
 * tell that they were used.
 */
#include "support/TestModuleProfile.h"

#include <vector>

#include "decode/qlVkfDecoder.h"
#include "develop/qlPipelineDerivation.h"
#include "develop/qlStageMakers.h"
#include "firstline/qlFirstLineDevelopInfo.h"
#include "firstline/qlFirstLinePipeline.h"
#include "support/TestStages.h"

namespace rawtest {

namespace {

// The EC140 record behind a 16-byte lead.
struct ShiftedLayout {
    // The layout refers to this list, so the two must live together; shiftedLayout keeps a single
    // static instance and hands out references to it.
    std::vector<qlInfoRequest> requests;
    qlDevelopInfoLayout layout;

    ShiftedLayout()
    {
        const qlDevelopInfoLayout& base = firstline::kDevelopInfoLayout;
        for (qlInfoRequest r : base.requests) {
            // Only real record offsets move: 0 becomes 16, while a negative offset is kept as it
            // is.
            if (r.offset >= 0)
                r.offset += int32_t(kTestModuleLead);
            requests.push_back(r);
        }
        layout = base;
        // The record grows by the lead as well, or its last fields would fall beyond the end.
        layout.recordBytes += kTestModuleLead;
        layout.requests = requests;
        for (uint32_t* field : {&layout.codecId, &layout.sensor, &layout.decoder})
            *field += kTestModuleLead;
        for (qlInfoBlock* b : {&layout.ambient, &layout.shot, &layout.cameraSettings, &layout.whiteSample,
                               &layout.cameraInfo, &layout.wbBlock, &layout.developTable})
            b->offset += kTestModuleLead;
    }
};

const ShiftedLayout& shiftedLayout()
{
    static const ShiftedLayout l;
    return l;
}

std::unique_ptr<qlcImgProc> makeFlatAAPC(const qlStageBuild& build)
{
    ++testModuleCounts().flatStages;
    return std::make_unique<FunctionStage>(21, build.processing, [](int, int) { return 0; });
}

qlStageMaker moduleMaker(qlStageId id)
{
    return id == kAAPC ? &makeFlatAAPC : nullptr;
}

const qlPipelineTable& modulePipeline()
{
    // Kind 21 here has to match the kind makeFlatAAPC gives its stage. The objects are static
    // because the returned table belongs to derived.
    static const qlStageEntry replaced[] = {{kAAPC, "qlcFlatAAPC_Procs", 21, 1, 1}};
    static const qlDerivedPipeline derived(qlFirstLinePipeline(), [] {
        qlPipelineChanges c;
        c.replacedStages = replaced;
        c.moduleMakers = &moduleMaker;
        return c;
    }());
    return derived.table();
}

int32_t countedDecode(qllStream* source, const qlDevelopInfo& info, qllStream* plane, const qllStream* progress)
{
    // Counted before decoding, so failed decodes count too.
    ++testModuleCounts().decodes;
    return qlVkfDecode(source, info, plane, progress);
}

std::vector<qlRawModCodec> moduleCodecs()
{
    std::vector<qlRawModCodec> codecs(kEC140Profile.codecs.begin(), kEC140Profile.codecs.end());
    // Only codec 0x1380000 loses its switches; the others keep EC140's.
    for (qlRawModCodec& c : codecs)
        if (c.codecId == 0x1380000)
            c.switches = {};
    return codecs;
}

}  // namespace

std::shared_ptr<TestProfile> testModuleProfile()
{
    static const std::vector<qlRawModCodec> codecs = moduleCodecs();
    static const std::shared_ptr<TestProfile> p = [] {
        // A copy, so that the shared small profile stays unchanged.
        auto m = std::make_shared<TestProfile>(*smallProfile());
        m->name = "TestModule";
        for (qlFixedValue& v : m->fixedValues)
            v.slot = uint16_t(v.slot + kTestModuleLead);
        m->profile.name = "TestModule";
        m->profile.fixedValues = m->fixedValues;
        m->profile.codecs = codecs;
        m->profile.pipeline = &modulePipeline;
        m->profile.developInfo = &shiftedLayout().layout;
        m->profile.decoder = &countedDecode;
        return m;
    }();
    return p;
}

TestModuleCounts& testModuleCounts()
{
    static TestModuleCounts counts;
    return counts;
}

}  // namespace rawtest
