// The sharpening gain: the detail signals of the four aperture-correction stages added into one
// and scaled by a gain that follows the local brightness and the sign of the signal.
#pragma once

#include "colour/qlApcParams.h"
#include "colour/qlBrightnessGainTable.h"
#include "colour/qlColourStage.h"

class qlcYApcGainProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 25;
    qlcYApcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t ApplyGain(int32_t first, int32_t last);
    int32_t MakePosGainTable();
    int32_t MakeNegGainTable();
    qlcImgData* GetOutData1() const { return Plane(1); }
    qlcImgData* GetOutData2() const { return Plane(2); }
    const uint16_t* PosGainTable() const { return m_pos.get(); }
    const uint16_t* NegGainTable() const { return m_neg.get(); }

private:
    int32_t BuildGainTable(qlTable<uint16_t>& table, const qlApcParamSet* set, int recordWord);
    qlTable<uint16_t> m_pos;
    qlTable<uint16_t> m_neg;
    const qlApcParamSet* m_set = nullptr;
    int32_t m_option;
};
