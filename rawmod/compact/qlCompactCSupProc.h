// The chroma suppression of this generation: the two colour differences scaled by the smaller of
// a shadow and a highlight factor, both indexed by one weighted level per sample (or, when the
// camera table says so, the highlight one by the smallest of three gained levels), and by a gain
// chosen by each difference's sign. It replaces the framework's five-table stage.
#pragma once

#include "colour/qlColourStage.h"

namespace compact {

class qlCompactCSupProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 13;
    static constexpr int kEntries = 1024;

    qlCompactCSupProc(const char* name, qlcImgLayout layout);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // Both tables from the camera table's curve codes and the white-balance result's knee, value
    // at the knee and end of the second ramp: 0, 3 without memory, 96 for a code the curve does
    // not know or a break beyond the table.
    int32_t MakeTables(int32_t knee, int32_t kneeValue, int32_t end);
    // min(a x ga / 1024, b x gb / 1024, c x gc / 1024), each truncated toward zero. Always 0.
    static int32_t MinChannelLevel(int32_t* out, int32_t a, int32_t b, int32_t c, int32_t ga, int32_t gb, int32_t gc);

    const int32_t* ShadowTable() const { return m_shadow.get(); }
    const int32_t* HighlightTable() const { return m_highlight.get(); }

private:
    qlTable<int32_t> m_shadow;
    qlTable<int32_t> m_highlight;
};

}  // namespace compact
