/*
 * Keeps the last N lines in a ring of slots cut from one block. A line enters by a copying push,
 * or by filling the next slot in place and then committing it; the commit alone advances the
 * counters. Readers then take the window, a line by its number, or the centre line's number.
 */
#include "qlP01LineQueue.h"

#include <cstring>

#include "qlP01Status.h"
#include "qlP01WorkBuffers.h"

namespace p01 {

void VkfPlay_CreateLineQueue(VkfPlay_LineQueue* q, uint16_t width, void** block, uint16_t lines, int32_t* status)
{
    // The record has room for ten lines; a ring of fewer than one line has no slot to push into.
    if (lines == 0 || lines > kMostQueueLines) {
        *status = P01_BAD_ARGUMENT;
        return;
    }
    VkfPlay_AllocBuffer(int32_t(lines) * 2 * width, block, status);
    if (*status)
        return;
    auto* samples = static_cast<int16_t*>(*block);
    for (uint16_t k = 0; k < lines; ++k)
        q->slot[k] = samples + size_t(k) * width;
    q->pushed = 0;
    q->half = int16_t(lines / 2);
    q->writeSlot = 0;
    q->orderBase = 0;
    q->lines = lines;
    q->width = width;
}

void VkfPlay_PushLine(VkfPlay_LineQueue* q, const int16_t* line)
{
    std::memcpy(q->slot[q->writeSlot], line, size_t(q->width / 2) * 4);
    VkfPlay_CommitSlot(q);
}

int16_t* VkfPlay_NextSlot(VkfPlay_LineQueue* q)
{
    return q->slot[q->writeSlot];
}

void VkfPlay_CommitSlot(VkfPlay_LineQueue* q)
{
    ++q->pushed;
    // half and the (N + 1) / 2 added by the window reader sum to N, so the window starts one slot
    // past the newest line. With N = 5 and slot 1 just filled, this gives 4, and (4 + 3) % 5 = 2.
    q->orderBase = uint16_t((q->writeSlot + q->half + 1) % q->lines);
    q->writeSlot = uint16_t((q->writeSlot + 1) % q->lines);
}

void VkfPlay_GetWindow(const VkfPlay_LineQueue* q, int16_t** window)
{
    for (uint16_t i = 0; i < q->lines; ++i)
        window[i] = q->slot[(q->orderBase + (q->lines + 1) / 2 + i) % q->lines];
}

// Valid only for the last N line numbers; an older number yields the newer line that took over its
// slot.
void VkfPlay_LineOf(const VkfPlay_LineQueue* q, uint16_t lineNumber, int16_t** line)
{
    *line = q->slot[lineNumber % q->lines];
}

int16_t VkfPlay_CentreLine(const VkfPlay_LineQueue* q)
{
    return int16_t(q->pushed - q->half - 1);
}

int32_t VkfPlay_CreateRegisteredQueue(VkfPlay_LineQueue* queue, uint16_t width, void** block, uint16_t lines,
                                      VkfPlay_StreamGuard* guard, VkfPlay_BufferRegistry* registry)
{
    int32_t status = 0;
    VkfPlay_CreateLineQueue(queue, width, block, lines, &status);
    if (status == 0) {
        VkfPlay_RegisterBuffer(registry, *block);
        return 0;
    }
    // The release has its own status variable, so the failure that led here is the one returned.
    int32_t released = 0;
    VkfPlay_ReleaseAll(guard, registry, &released);
    return status;
}

}  // namespace p01
