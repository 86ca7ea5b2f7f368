// The luminance mixing of this generation: the framework's stage with its mix curves taken from
// the camera table's eight records (sub-settings -1, 0 and +1 of the custom effect, effects 1 to
// 5) and its own mixing kernel: the gain-table index and the mixed luminance by one form in every
// column, the index clipped to the gain tables.
#pragma once

#include "colour/qlcRamen2YMixProcs.h"

namespace compact {

class qlCompactYMixProcs : public qlcRamen2YMixProcs {
public:
    using qlcRamen2YMixProcs::qlcRamen2YMixProcs;
    int32_t MixLuminance(int32_t first, int32_t last) override;

    // The byte offset in the camera table of the mix curve of a colour effect and sub-setting,
    // or -1.
    static int32_t CameraMixCurveSet(int32_t effect, int32_t subSetting);

protected:
    // The lines a mix of this generation reads and writes at line l: red and blue from the colour
    // stage, green from it on the reduced path and from this stage's own plane 0 (the pre-pass)
    // at full size; planes 0, 2 and 3 of this stage out.
    struct MixLines {
        const int32_t* red;
        const int32_t* blue;
        const int32_t* green;
        int32_t* out0;
        int32_t* out2;
        int32_t* out3;
    };
    // False where one of the lines is missing.
    bool LinesAt(qlcImgProc& colour, bool reduced, int32_t l, MixLines& lines);
    // The mix table's entry of v held to the table, or v so held where there is no table.
    static int32_t Mixed(const uint16_t* table, int32_t v);

    int32_t MixCurveSet(const qlcDevelopParams& block) const override;
    int32_t MixCurveWord(int32_t set, int word) const override;
};

}  // namespace compact
