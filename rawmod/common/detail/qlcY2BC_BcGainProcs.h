// The brightness gain stage: the coring level that the sharpening stages subtract from their
// detail, following the brightness of each pixel through the brightness gain table and lowered
// where the notch-filtered sensor signal shows strong local detail.
#pragma once

#include "colour/qlApcParams.h"
#include "colour/qlColourStage.h"
#include "detail/qlBrightnessGainCurve.h"

class qlcY2BC_BcGainProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 24;
    // The block of the table: entries past 1023 stay zero, so very bright samples get no level.
    static constexpr int32_t kTableEntries = 8192;

    qlcY2BC_BcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData1() const { return Plane(1); }

    int32_t MakeGainTable(int16_t* table, const qlBrightnessGainCurve& record) const;
    const int16_t* GainTable() const { return m_table.get(); }

protected:
    // The reference keeps the magnitude of the interior horizontal detail and works with eight
    // times the table's gain over columns F ... R' + 2; a later generation keeps the detail's
    // sign and uses the gain as tabulated, over one column more (R' + 3).
    struct Form {
        bool signedDetail;
        bool gainAsTabulated;
    };
    qlcY2BC_BcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, Form form);

private:
    int32_t VerticalDetail(int32_t first, int32_t last);
    int32_t HorizontalDetail(int32_t first, int32_t last);
    int32_t MakeCoringLevel(int32_t first, int32_t last);

    Form m_form;
    const qlApcParamSet* m_set = nullptr;
    qlTable<int16_t> m_table;
};
