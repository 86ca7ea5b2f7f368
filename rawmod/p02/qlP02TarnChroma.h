// The chroma suppression of the module's own stage family: the two colour differences of the
// matrix scaled by one brightness-indexed table (low in the darkest and brightest parts, unity
// between) and by the white balance's chroma gains. The table's ramps come from the file's
// tuning and the white-balance result's knee, through the framework's curve parameters.
#pragma once

#include "colour/qlColourStage.h"

namespace p02 {

class qlcCSupProcTarn : public qlcImgProc {
public:
    static constexpr int32_t kKind = 65;
    static constexpr int32_t kEntries = 1024;
    qlcCSupProcTarn(const char* name, qlcImgLayout layout);
    // 3 without memory for the table, 96 for table parameters it cannot use or a missing
    // reduced-path input, 98 for a missing full-path input.
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t MakeTable();
    const int32_t* Table() const { return m_table.get(); }

private:
    qlTable<int32_t> m_table;
};

}  // namespace p02
