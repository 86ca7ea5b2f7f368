#include "qlP01PathBands.h"

#include <cstring>

#include "develop/qlBandedLines.h"

namespace p01 {

namespace {

// The cascades of a develop: the calling thread's over the path's own memory, the others' over
// theirs. Their lines build nothing while they run, so nothing is built again.
class PathRoad final : public qlBandRoad {
public:
    PathRoad(qlBandLines& first, const VkfPlay_CascadeMaker& make) : m_first(first), m_make(make) {}
    qlBandLines* First() override { return &m_first; }
    int32_t RebuildFirst() override { return 0; }
    int32_t HaveBuffers() override { return 0; }
    // A cascade's start runs from far enough above the row itself.
    int32_t LinesToSettle() const override { return 0; }
    std::unique_ptr<qlBandLines> Make() override { return m_make(); }

private:
    qlBandLines& m_first;
    const VkfPlay_CascadeMaker& m_make;
};

// The percentages of the rows as a develop from the top reports them, each after its row: the
// report of a row is made before the next row is written.
class RowReports final : public qlLineReports {
public:
    RowReports(const qllStream* out, const VkfPlay_RowPlan& plan) : m_out(out), m_plan(plan) {}
    int32_t Line(int32_t row) override { return VkfPlay_ReportRow(m_out, VkfPlay_LineOfRow(m_plan, row - 1), m_plan); }
    // The lines the cascade makes above the first written row.
    int32_t Above()
    {
        for (int32_t line = 0; line < VkfPlay_LineOfRow(m_plan, 0); ++line)
            if (const int32_t s = VkfPlay_ReportRow(m_out, line, m_plan))
                return s;
        return 0;
    }

private:
    const qllStream* m_out;
    VkfPlay_RowPlan m_plan;
};

}  // namespace

VkfPlay_CascadeMemory::VkfPlay_CascadeMemory(VkfPlay_PathHold* pathHold) : m_hold(pathHold)
{
    if (!m_hold) {
        m_own = std::make_unique<VkfPlay_PathHold>();
        m_hold = m_own.get();
    }
}

VkfPlay_CascadeMemory::~VkfPlay_CascadeMemory()
{
    if (m_own)
        m_own->Release(0);
}

void VkfPlay_EmptyQueue(VkfPlay_LineQueue& q)
{
    if (q.lines == 0)
        return;
    std::memset(q.slot[0], 0, size_t(q.lines) * q.width * 2);
    q.pushed = 0;
    q.writeSlot = 0;
    q.orderBase = 0;
}

void VkfPlay_EmptyStageQueues(VkfPlay_PathStages& s)
{
    for (int k = 0; k < 3; ++k)
        for (VkfPlay_LineQueue* q : {&s.colour[k], &s.medianQueue[k], &s.chroma[k], &s.detail[k]})
            VkfPlay_EmptyQueue(*q);
    for (VkfPlay_LineQueue* q : {&s.level, &s.base, &s.outputLuma})
        VkfPlay_EmptyQueue(*q);
}

int32_t VkfPlay_WriteRows(qlBandLines& first, const VkfPlay_CascadeMaker& make, int32_t rows, int32_t threads,
                          qllStream* out, const VkfPlay_RowPlan& plan)
{
    RowReports reports(out, plan);
    if (const int32_t s = reports.Above())
        return s;
    int32_t status = 0;
    if (make && threads > 1 && out->write && rows > kBandLines) {
        PathRoad road(first, make);
        status = qlDevelopBands(road, 0, rows - 1, threads, reports, out);
    } else {
        for (int32_t row = 0; row < rows && status == 0; ++row) {
            if (row > 0)
                status = reports.Line(row);
            if (status == 0)
                status = row == 0 ? first.StartAt(row) : first.GetLine(row);
            if (status == 0)
                status = first.WriteLine(out);
        }
    }
    // The last row's report follows it.
    if (status == 0 && rows > 0)
        status = reports.Line(rows);
    return status;
}

}  // namespace p01
