// Brightness gain of the reduced-size path: the coring level from the white-balanced green
// through the same brightness gain table as the full-size stage, without its detail reduction.
#pragma once

#include "colour/qlApcParams.h"
#include "colour/qlColourStage.h"
#include "detail/qlBrightnessGainCurve.h"

class qlcPreY2BC_BcGainProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 48;
    qlcPreY2BC_BcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData1() const { return Plane(1); }

    // Fills the table from the set's record scaled by the develop's amount; the status of the
    // amount routine (the framework's keeps the record's default amount when it fails).
    virtual int32_t MakeGainTable(int16_t* table, const qlBrightnessGainCurve& record) const;
    const int16_t* GainTable() const { return m_table.get(); }

protected:
    // The develop's sharpening set; null when none applies.
    virtual const qlApcParamSet* SelectSet() const;
    // Builds the table when there is none, here from the develop's sharpening set: 0, 96 without
    // a set or 3 without memory. A module that computes its own curve builds it its own way.
    virtual int32_t HoldGainTable();
    qlTable<int16_t>& Table() { return m_table; }

private:
    const qlApcParamSet* m_set = nullptr;
    qlTable<int16_t> m_table;
};
