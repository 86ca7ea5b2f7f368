// The stage every develop pipeline is built of: up to ten inputs, up to ten output planes held
// as rings of lines, and the demand-driven protocol by which the output stage pulls lines and
// each stage asks its inputs for just the lines its window needs.
#pragma once

#include <stdint.h>

#include <memory>

#include "qlcImgLayout.h"
#include "stages/qlcImgData.h"

class qlcRawInfo;

class qlcImgProc {
public:
    static constexpr int kSlots = 10;
    static constexpr int32_t kFullScale = 4096;

    qlcImgProc(const char* name, int32_t window, qlcImgLayout layout, int32_t sampleSize, int32_t planeCount);
    virtual ~qlcImgProc();
    qlcImgProc(const qlcImgProc&) = delete;
    qlcImgProc& operator=(const qlcImgProc&) = delete;

    // Computes the window lines at offsets first ... last into the output planes.
    virtual int32_t ProcessLines(int32_t first, int32_t last) = 0;
    // Moves the stage on to line (by exactly one line unless it already stands there).
    virtual int32_t GetLine(int32_t line);
    virtual int32_t AllocBuffers();
    virtual int32_t* GetLineData(int32_t offset, int32_t plane);
    // Whether copies of the stage in several pipelines of one develop may run at once, each on
    // lines of its own: not where the lines live in the RAW object's caches, which all copies share.
    virtual bool RunsInCopies() const { return true; }
    // How many lines past a start the stage's lines still differ from those of a develop that
    // started at its top: nonzero where a start makes its window otherwise than the pulls after it.
    virtual int32_t LinesToSettle() const { return 0; }

    int32_t AddInput(qlcImgProc* input);
    int32_t SetWindow(int32_t n);
    int32_t InitWindow() { return SetWindow(0); }
    int32_t AttachRawInfo(qlcRawInfo* raw);
    int32_t StartAt(int32_t line);
    int32_t ResetBuffers();
    int32_t AdvanceBuffers();
    void FreeBuffers();
    static int32_t CopyLines(const qlcImgData* source, qlcImgData* destination, int32_t first, int32_t last);
    int32_t SetCashOutput(int16_t on);
    int32_t SetCurrentLine(int32_t line);

    // The first input of that kind in slot order, or null.
    qlcImgProc* FindInput(int32_t kind) const;
    qlcImgProc* Input(int slot) const { return slot >= 0 && slot < kSlots ? m_inputs[slot] : nullptr; }
    qlcImgData* Plane(int plane) const;
    // The input line that a line of this stage reads at a scale other than 4096.
    int32_t MapLine(int32_t line) const;

    int32_t Kind() const { return m_kind; }
    int32_t CurrentLine() const { return m_currentLine; }
    int32_t WindowLines() const { return m_windowLines; }
    int32_t FirstOffset() const { return m_firstOffset; }
    int32_t LastOffset() const { return m_lastOffset; }
    int32_t Window() const { return m_window; }
    int32_t PlaneCount() const { return m_planeCount; }
    bool Linked() const { return m_linked != 0; }
    const qlcImgLayout& Layout() const { return m_layout; }
    qlcRawInfo* RawInfo() const { return m_raw; }
    void SetScale(int32_t scale) { m_scale = scale; }
    int32_t Scale() const { return m_scale; }

protected:
    // Stages whose lines live in plane caches position and advance those instead of rings.
    virtual int32_t SeekCash(int32_t line);
    virtual int32_t AdvanceCash();

    int32_t m_kind = 0;
    std::unique_ptr<qlcImgData> m_planes[kSlots];
    char m_name[256] = {};
    int16_t m_buffersAllocated = 0;
    qlcRawInfo* m_raw = nullptr;
    int16_t m_linked = 0;
    qlcImgProc* m_inputs[kSlots] = {};
    int32_t m_scale = kFullScale;
    qlcImgLayout m_layout;
    int32_t m_height;
    int32_t m_width;
    int32_t m_planeCount;
    int32_t m_sampleSize;
    int32_t m_window;
    int32_t m_currentLine = -1;
    int32_t m_extraLines;
    int32_t m_windowLines = 0;
    int32_t m_firstOffset = 0;
    int32_t m_lastOffset = 0;
    int16_t m_cacheComplete = 0;
    int16_t m_cacheOutput = 0;
};
