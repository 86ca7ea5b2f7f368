// The rows of a develop path on several threads: each thread's cascade of line stages develops
// bands of the output rows (the framework's band runner shares them out and writes them in
// order), and the progress a develop from the top reports is reported between the rows as it
// was. What the full and the reduced path's cascades share: their memory, how a start empties
// their queues, the road that makes the other threads' cascades, and the writing of the rows.
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>

#include "develop/qlBandRoad.h"
#include "qlP01LineQueue.h"
#include "qlP01PathStages.h"
#include "qlP01Status.h"
#include "qllStream.h"

namespace p01 {

// The memory a cascade's lines, queues and tables are registered in: the path's own for the
// calling thread's cascade, one of its own, released with it, for another thread's.
class VkfPlay_CascadeMemory {
public:
    explicit VkfPlay_CascadeMemory(VkfPlay_PathHold* pathHold);
    ~VkfPlay_CascadeMemory();
    VkfPlay_CascadeMemory(const VkfPlay_CascadeMemory&) = delete;
    VkfPlay_CascadeMemory& operator=(const VkfPlay_CascadeMemory&) = delete;
    VkfPlay_PathHold& Hold() { return *m_hold; }
    // Another thread's: it reads its rows from the samples, not through the path's stream.
    bool Own() const { return m_own != nullptr; }

private:
    std::unique_ptr<VkfPlay_PathHold> m_own;
    VkfPlay_PathHold* m_hold;
};

// Empties a queue as its creation left it (a queue never created is left alone): no line
// pushed, every sample 0.
void VkfPlay_EmptyQueue(VkfPlay_LineQueue& queue);
// The same for every queue of the shared stages.
void VkfPlay_EmptyStageQueues(VkfPlay_PathStages& stages);

// The line number of output row row of a path's plan: the first row written is the one whose
// line lies one row below the area's top.
inline int32_t VkfPlay_LineOfRow(const VkfPlay_RowPlan& plan, int32_t row)
{
    return plan.top + plan.rowsAbove + 1 + row;
}

// Passes a cascade (pass: one pass of its row loop, giving the line it emitted or -1) until row's
// line comes out of it, then runs its output stage: 0, the failing pass's status, or
// P01_BAD_ARGUMENT where the cascade emitted a later line without it.
template <typename Pass>
int32_t VkfPlay_AdvanceToRow(const VkfPlay_RowPlan& plan, VkfPlay_PathStages& stages, int32_t first, int32_t row,
                             Pass&& pass)
{
    const int32_t wanted = VkfPlay_LineOfRow(plan, row);
    for (;;) {
        int32_t line = -1;
        if (const int32_t s = pass(&line))
            return s;
        if (line == wanted) {
            VkfPlay_OutputStage(&stages, int16_t(line - first));
            return 0;
        }
        if (line > wanted)
            return P01_BAD_ARGUMENT;
    }
}

// What the cascades of every thread read and none writes while the rows are made.
struct VkfPlay_PathShared {
    qllStream* planes;        // the work plane or planes, read by the calling thread's cascade
    const uint16_t* samples;  // their samples, which the other threads read; null: none can
    const VkfPlay_PathParams* params;
    uint16_t width;
    uint32_t height;
    uint16_t outputWidth;
    uint8_t outputKind;
    VkfPlay_RowPlan plan;
};

// Another thread's cascade, ready to start; null when it cannot be had.
using VkfPlay_CascadeMaker = std::function<std::unique_ptr<qlBandLines>()>;

// Writes the output rows 0 ... rows - 1 of first (not started yet) into out, which the path
// opened, with the reports of a develop from the top: the percentages of the lines above the
// first written row before it, each row's after it. On threads threads in bands when make is
// given and the rows are enough for more than one band, else on the calling thread. The first
// failing status: a cascade's, a write's or a report's.
int32_t VkfPlay_WriteRows(qlBandLines& first, const VkfPlay_CascadeMaker& make, int32_t rows, int32_t threads,
                          qllStream* out, const VkfPlay_RowPlan& plan);

}  // namespace p01
