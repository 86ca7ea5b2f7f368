// The line ring through which every multi-line operation of the develop reads its neighbours:
// N line buffers (3 to 10) in one registered block, each new line pushed into the next slot,
// read back by line number or as a window from the oldest line to the newest.
#pragma once

#include <stdint.h>

namespace p01 {

constexpr uint16_t kMostQueueLines = 10;

struct VkfPlay_LineQueue {
    int16_t pushed;        // lines pushed since creation; they are numbered 0, 1, 2, ... in push order
    int16_t half;          // N / 2
    uint16_t writeSlot;    // the slot the next push fills
    uint16_t orderBase;    // set by every push; the window counts from it
    uint16_t lines;        // N
    uint16_t width;        // samples per line
    int16_t* slot[kMostQueueLines];  // slot k holds line number k mod N
};

// Allocates the N x width samples (the status of the allocation; nothing else is touched when it
// fails) and sets the queue up empty.
void VkfPlay_CreateLineQueue(VkfPlay_LineQueue* queue, uint16_t width, void** block, uint16_t lines,
                             int32_t* status);
// Copies the first 2 x (width / 2) samples of the line into the next slot (an odd width leaves
// the slot's last sample as it was), then commits it.
void VkfPlay_PushLine(VkfPlay_LineQueue* queue, const int16_t* line);
// The slot the next push fills, for a caller that fills it in place before committing.
int16_t* VkfPlay_NextSlot(VkfPlay_LineQueue* queue);
void VkfPlay_CommitSlot(VkfPlay_LineQueue* queue);
// N lines, entry i the line pushed N - i pushes ago counted from the oldest: after at least N
// pushes entry i is line number pushed - N + i.
void VkfPlay_GetWindow(const VkfPlay_LineQueue* queue, int16_t** window);
// The same window as lines of the sample type the caller reads (the queue keeps 16-bit samples).
template <class Sample>
void VkfPlay_GetWindowAs(const VkfPlay_LineQueue* queue, const Sample** window)
{
    int16_t* lines[kMostQueueLines] = {};
    VkfPlay_GetWindow(queue, lines);
    for (uint16_t i = 0; i < queue->lines; ++i)
        window[i] = reinterpret_cast<const Sample*>(lines[i]);
}
void VkfPlay_LineOf(const VkfPlay_LineQueue* queue, uint16_t lineNumber, int16_t** line);
// The line number at the centre of the window; negative until half + 1 lines were pushed.
int16_t VkfPlay_CentreLine(const VkfPlay_LineQueue* queue);

}  // namespace p01
