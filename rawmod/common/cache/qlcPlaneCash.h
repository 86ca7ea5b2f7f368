// One plane of 16-bit samples kept for a RAW object: in a growing memory stream while the
// object is in use, in a temporary file while it is not, and back in memory on its next use.
#pragma once

#include <stdint.h>

#include "qlcImgLayout.h"
#include "qllStream.h"

class qlcPlaneCash {
public:
    // Lines kept above and below the area unless the module asks for more.
    static constexpr int kMarginLines = 10;

    // cleared false: the buffer is not zero-filled when it is had, for a plane written through
    // its stream, which ClearUnwritten completes once the writes are done.
    qlcPlaneCash(int32_t scale, qlcImgLayout layout, int32_t marginLines = kMarginLines, bool cleared = true);
    virtual ~qlcPlaneCash();
    qlcPlaneCash(const qlcPlaneCash&) = delete;
    qlcPlaneCash& operator=(const qlcPlaneCash&) = delete;

    // False when the memory for the plane could not be had; such a plane holds no lines.
    bool IsValid() const { return m_stream != nullptr; }
    int32_t SetLine(int32_t line);
    int32_t NextLine();
    // The memory stream of the plane, reloading a spilled plane first; null when that fails.
    qllStream* GetStream();
    // The area's top line (after the margin lines); null when a spilled plane cannot be reloaded.
    uint16_t* GetBuffer();
    // The line at window offset o from the current line, indexed by layout columns (the
    // area's left column is the first sample of the buffer line). Null outside the buffer or
    // when a spilled plane cannot be reloaded.
    uint16_t* GetLine(int32_t offset);
    int32_t Spill();
    // Zero-fills the buffer past the end of what was written through the stream, as a cleared
    // plane has it; the written lines are left as they are.
    void ClearUnwritten();

    int32_t Scale() const { return m_scale; }
    int32_t Width() const { return m_width; }
    int32_t LineCount() const { return m_lineCount; }
    int32_t CurrentLine() const { return m_currentLine; }
    bool InMemory() const { return m_inMemory != 0; }
    const qlcImgLayout& Layout() const { return m_layout; }
    uint32_t ByteSize() const { return uint32_t(m_lineCount) * uint32_t(m_lineStride); }

private:
    bool Reload();

    int32_t m_scale;
    int32_t m_width;
    int32_t m_lineCount;
    qllStream* m_stream = nullptr;
    int32_t m_currentLine = 0;
    int32_t m_lineStride;
    int16_t m_inMemory = 1;
    qlcImgLayout m_layout;
    int32_t m_marginLines;
};
