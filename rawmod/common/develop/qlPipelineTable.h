// The stage graph of a develop as data: the stages a module constructs, and the links of the
// full and the reduced-size pipelines, each consumer's inputs in slot order, some taken only
// under a condition of the parameter body or the request. A module that adds stages gives its
// own table; the linker is the same for all.
#pragma once

#include <stdint.h>

#include <span>

class qlcImgProc;

enum qlStageId : uint8_t {
    kSrcStrmReader, kWB, kHokan_VH, kMakeVHDiff, kHokan, kCrCbMedian, kMatrix, kCSup, kColor, kTintset,
    kCNoiseReduction1, kCNoiseReduction2, kVerLpfForAFilter, kVerLpfForAFilter2, kHorFilter, kAFilterHokanHor,
    kHpaiNotch, kAFilter, kRamen2YMix, kYMain, kYComp, kYNoiseReduction, kHAPC, kRAPC, kAAPC, kVAPC, kY2BC_BcGain,
    kYRAPC, kYRAPC2, kYRAPC3, kYGAPC, kYGAPC2, kYApcGain, kYuv2RgbOut, kPreMabiki, kPreHokanVH, kPreWB_MakeRGBGOG,
    kPreY2BC_BcGain, kPreAPC,
    kEC140StageCount
};

struct qlStageSpec {
    qlStageId id;
    const char* className;
    int32_t kind;
    int32_t window;   // 0: chosen by the working scale
    int32_t planes;
};

enum class qlLinkWhen : uint8_t { Always, Detail, NoiseReduction, DetailOrNoiseReduction, ScaleNonZero, ScaleZero };

struct qlStageLink {
    qlStageId consumer;
    qlStageId input;
    qlLinkWhen when;
};

struct qlPipelineTable {
    std::span<const qlStageSpec> stages;  // in construction order
    std::span<const qlStageLink> full;
    std::span<const qlStageLink> reduced;
    qlStageId output;
};

struct qlPipelineConditions {
    bool detail;
    bool noiseReduction;
    bool reduced;
    int32_t requestScale;
};

const qlPipelineTable& qlEC140Pipeline();

// Connects the constructed stages (indexed by stage id) along the table's links for the
// conditions; 0 or the first refusal of AddInput.
int32_t qlLinkPipeline(const qlPipelineTable& table, std::span<qlcImgProc* const> stages,
                       const qlPipelineConditions& conditions);
