#include "detail/qlcYRAPC_Procs.h"

#include <algorithm>

#include "detail/qlDetailStage.h"

namespace {

constexpr int kFullSourcePlane = 3;
constexpr int kReducedSourcePlane = 0;

}  // namespace

qlcYRAPC_Procs::qlcYRAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 3, layout, sampleSize, 1), m_before(layout.width, 0)
{
    m_kind = kKind;
}

int32_t qlcYRAPC_Procs::ProcessLines(int32_t first, int32_t last)
{
    if (qlBypassed(m_raw))
        return 0;
    const bool reduced = qlReducedPath(m_raw);
    qlcImgProc* source = qlLastInputOfKind(*this, reduced ? kKindPreWB : kKindRamen2YMix);
    if (!source)
        return QL_RAW_BAD_SETTING;
    if (!qlAreaFits(m_layout))
        return QL_RAW_BAD_SETTING;
    const int plane = reduced ? kReducedSourcePlane : kFullSourcePlane;
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* S[3];
        int32_t* out = GetLineData(l, 0);
        if (!qlThreeLines(*source, l, plane, S) || !out)
            return QL_RAW_MISSING;
        for (int32_t x = L; x <= R; ++x)
            out[x] = int32_t(4 * int64_t(S[1][x]) + 2 * int64_t(S[0][x]) + 2 * int64_t(S[2][x]));
        std::copy(out + L, out + R + 1, m_before.begin() + L);
        for (int32_t x = L + 1; x <= R - 1; ++x)
            out[x] = int32_t((int64_t(m_before[size_t(x - 1)]) + 2 * int64_t(m_before[size_t(x)]) +
                              m_before[size_t(x + 1)]) / 4);
    }
    return 0;
}
