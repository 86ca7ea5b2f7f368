/*
 * Gives a stage read access to its develop's state through the RAW object it is attached to. The
 * lookups go from RawInfo() to either the module state or the record, and fall back to a shared
 * static constant, so callers always get a usable reference and the parameter getters need only
 * check their index.
 */
#include "qlEC223StageContext.h"

#include "colour/qlColourStage.h"
#include "qlRawModStatus.h"

namespace ec223 {

namespace {

const qlEC223Context& emptyContext()
{
    static const qlEC223Context none;
    return none;
}

const qlVK2developInfo& emptyInfo()
{
    static const qlVK2developInfo none{};
    return none;
}

}  // namespace

const qlEC223Context& qlStageContext(const qlcImgProc& stage)
{
    qlcRawInfo* raw = stage.RawInfo();
    if (!raw || !raw->moduleState)
        return emptyContext();
    // The cast is unchecked: moduleState must hold a qlEC223Context, and the reference is good
    // only while that state lives.
    return *static_cast<const qlEC223Context*>(raw->moduleState.get());
}

const qlVK2developInfo& qlStageInfo(const qlcImgProc& stage)
{
    qlcRawInfo* raw = stage.RawInfo();
    if (!raw || raw->record.size() != sizeof(qlVK2developInfo))
        return emptyInfo();
    return qlInfoOf(*raw);
}

int32_t qlDevelopParam(const qlcImgProc& stage, int32_t index)
{
    return index >= 0 && index < QL_EC223_DEVELOP_PARAMS ? qlStageContext(stage).developParams[index] : 0;
}

int32_t qlColourParam(const qlcImgProc& stage, int32_t index)
{
    return index >= 0 && index < QL_EC223_COLOUR_PARAMS ? qlStageContext(stage).developParams2[index] : 0;
}

int32_t qlExposureFactor(int32_t exposure, double* factor)
{
    // On a refused step *factor stays unwritten, so callers must test the status first.
    if (!qlBrightnessInRange(exposure))
        return QL_RAW_BAD_SETTING;
    *factor = qlBrightnessUpToTwo(exposure);
    return 0;
}

qlcImgProc* qlFirstInputOfKind(const qlcImgProc& stage, int32_t kind, int slots)
{
    for (int slot = 0; slot < slots && slot < qlcImgProc::kSlots; ++slot)
        if (qlcImgProc* in = stage.Input(slot); in && in->Kind() == kind)
            return in;
    return nullptr;
}

}  // namespace ec223
