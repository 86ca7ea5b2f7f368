// The stage graph of a develop as data: the stages a module constructs, and the links of the
// full and the reduced-size pipelines, each consumer's inputs in slot order, some taken only
// under a named condition of the parameter body or the request. A module gives its own table,
// usually derived from another module's (qlPipelineDerivation.h); the linker is the same for all.
#pragma once

#include <stdint.h>

#include <memory>
#include <span>

#include "qlRawModStatus.h"

class qlcImgProc;
class qlcRawInfo;
struct qlStageBuild;

enum qlStageId : uint8_t {
    kSrcStrmReader, kWB, kHokan_VH, kMakeVHDiff, kHokan, kCrCbMedian, kMatrix, kCSup, kColor, kTintset,
    kCNoiseReduction1, kCNoiseReduction2, kVerLpfForAFilter, kVerLpfForAFilter2, kHorFilter, kAFilterHokanHor,
    kHpaiNotch, kAFilter, kRamen2YMix, kYMain, kYComp, kYNoiseReduction, kHAPC, kRAPC, kAAPC, kVAPC, kY2BC_BcGain,
    kYRAPC, kYRAPC2, kYRAPC3, kYGAPC, kYGAPC2, kYApcGain, kYuv2RgbOut, kPreMabiki, kPreHokanVH, kPreWB_MakeRGBGOG,
    kPreY2BC_BcGain, kPreAPC,
    kFrameworkStageCount,
    // Stages that only some modules build take ids from here on.
    kFirstModuleStage = 64,
    kMaxStages = 128
};

// Makes one stage of a develop from the develop's geometry (qlStageMakers.h).
using qlStageMaker = std::unique_ptr<qlcImgProc> (*)(const qlStageBuild& build);
// The maker of a stage id, or null when there is none.
using qlStageMakerLookup = qlStageMaker (*)(qlStageId id);

struct qlStageEntry {
    qlStageId id;
    const char* className;
    int32_t kind;
    int32_t window;   // 0: chosen by the working scale
    int32_t planes;
};

struct qlPipelineConditions {
    bool detail;
    bool noiseReduction;
    bool reduced;
    int32_t requestScale;
    // The RAW object of the develop, for conditions of a module's own switches; null when a
    // graph is linked outside a develop.
    const qlcRawInfo* raw = nullptr;
};

// A condition under which a link is taken, known by its name. The framework's conditions are
// below; a module that switches its stages by settings of its own defines conditions like them.
struct qlLinkCondition {
    const char* name;
    bool (*holds)(const qlPipelineConditions& conditions);
};

namespace qlLinkWhen {
extern const qlLinkCondition Always;
extern const qlLinkCondition Detail;                  // the luminance-detail switch is 1
extern const qlLinkCondition NoiseReduction;          // a noise-reduction level above 0
extern const qlLinkCondition DetailOrNoiseReduction;
extern const qlLinkCondition ScaleNonZero;            // the request's scale
extern const qlLinkCondition ScaleZero;
}  // namespace qlLinkWhen

struct qlStageLink {
    qlStageId consumer;
    qlStageId input;
    const qlLinkCondition* when;  // null: always
};

struct qlPipelineTable {
    std::span<const qlStageEntry> stages;  // in construction order
    std::span<const qlStageLink> full;
    std::span<const qlStageLink> reduced;
    qlStageId output;
    // The module's own stages (and any it makes differently), asked before the framework's.
    qlStageMakerLookup moduleMakers;
    // A module whose kernels differ from the framework's under the same stage names makes every
    // stage through its own makers: no framework stage stands in for one it lacks.
    bool moduleMakersOnly = false;
    // What a develop answers when a stage its links need has no maker.
    int32_t missingStageStatus = QL_RAW_UNSUPPORTED;
};

// Whether a link of the table is taken under the conditions.
bool qlLinkHolds(const qlLinkCondition* when, const qlPipelineConditions& conditions);

// Connects the constructed stages (indexed by stage id) along the table's links for the
// conditions; 0 or the first refusal of AddInput.
int32_t qlLinkPipeline(const qlPipelineTable& table, std::span<qlcImgProc* const> stages,
                       const qlPipelineConditions& conditions);
