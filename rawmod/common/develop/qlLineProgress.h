// The progress of a develop's line loop: 7 ... 99, each value once, to an owner that wants
// every step. Reported by whoever writes the lines, in line order.
#pragma once

#include <stdint.h>

#include "develop/qlBandRoad.h"
#include "develop/qlDevelopGeometry.h"
#include "qllStream.h"

class qlLineProgress final : public qlLineReports {
public:
    qlLineProgress(const qllStream* out, const qlDevelopGeometry& g)
        : m_out(out), m_top(g.output.top), m_divisor(int32_t(g.processing.bottom) - g.output.top)
    {
    }
    int32_t Line(int32_t line) override
    {
        if (m_divisor <= 0 || !m_out || m_out->progressMode != QLL_PROGRESS_EVERY_STEP || !m_out->progress)
            return 0;
        const int32_t p = ((line - m_top + 1) * 100) / m_divisor + 7;
        if (p < m_last + 1 || p > 99)
            return 0;
        m_last = p;
        return qllReportProgress(m_out, uint16_t(p));
    }

private:
    const qllStream* m_out;
    int32_t m_top;
    int32_t m_divisor;
    int32_t m_last = 0;
};
