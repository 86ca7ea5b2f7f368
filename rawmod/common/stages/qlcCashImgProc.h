// Stages whose output lines live in plane caches instead of rings of their own, and the
// decimation stage of the reduced pipeline that fills the R, G, B cache at the develop scale
// (or finds it already built), so that a later develop at that scale and area starts from it.
#pragma once

#include "cache/qlcPlaneCash.h"
#include "cache/qlcRG1G2B_DataCash.h"
#include "stages/qlcImgProc.h"

class qlcCashImgProc : public qlcImgProc {
public:
    qlcCashImgProc(const char* name, int32_t window, qlcImgLayout layout, int32_t sampleSize, int32_t cachePlanes,
                   int16_t cacheOutput);
    int32_t AllocBuffers() override;
    bool RunsInCopies() const override { return false; }
    qlcPlaneCash* Cache(int slot) const { return slot >= 0 && slot < kSlots ? m_caches[slot] : nullptr; }
    bool CacheComplete() const { return m_cacheComplete != 0; }

protected:
    int32_t SeekCash(int32_t line) override;
    int32_t AdvanceCash() override;

    qlcPlaneCash* m_caches[kSlots] = {};
    int32_t m_cachePlanes;
};

class qlcPreMabikiProcs : public qlcCashImgProc {
public:
    static constexpr int32_t kKind = 45;
    qlcPreMabikiProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t window, int32_t scale);
    int32_t AllocBuffers() override;
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcPlaneCash* GetCashData0() const { return m_caches[0]; }
    qlcPlaneCash* GetCashData1() const { return m_caches[1]; }
    qlcPlaneCash* GetCashData3() const { return m_caches[3]; }

    // The window the reduced pipeline gives the stage at a working scale.
    static int32_t WindowForScale(int32_t scale);

protected:
    // Whether the develop asks for the plain road, under which a cache that an earlier develop
    // filled is used as it stands.
    virtual bool Plain() const;

private:
    int32_t m_stageScale;
    const qlcRG1G2B_DataCash* m_held = nullptr;
};
