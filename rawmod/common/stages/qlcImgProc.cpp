/*
 * The base of the stages, which form a graph pulled from its output end. SetWindow passes line
 * requirements up to the inputs, StartAt positions the inputs and computes a full window, and
 * GetLine then moves everything on by one line and computes only the newest. Since a stage already
 * at the requested line returns at once, an input shared by several consumers is advanced once per
 * line. Inputs are held by plain pointers and are not freed here.
 */
#include "stages/qlcImgProc.h"

#include <algorithm>
#include <cstring>

#include "module/qlcRawInfo.h"
#include "qlRawModStatus.h"
#include "strings/qlStringHelpers.h"

// A stage whose filter spans 5 lines needs 4 more lines from its inputs than it keeps itself,
// hence window - 1.
qlcImgProc::qlcImgProc(const char* name, int32_t window, qlcImgLayout layout, int32_t sampleSize, int32_t planeCount)
    : m_layout(layout),
      m_height(layout.height),
      m_width(layout.width),
      m_planeCount(std::clamp(planeCount, 0, kSlots)),
      m_sampleSize(sampleSize),
      m_window(window),
      m_extraLines(std::max(window - 1, 0))
{
    if (name)
        qlStrCopy(m_name, sizeof m_name, name);
    for (int k = 0; k < m_planeCount; ++k)
        m_planes[k] = std::make_unique<qlcImgData>("ComponentX", m_width, m_sampleSize);
}

qlcImgProc::~qlcImgProc() = default;

qlcImgData* qlcImgProc::Plane(int plane) const
{
    return plane >= 0 && plane < kSlots ? m_planes[plane].get() : nullptr;
}

int32_t* qlcImgProc::GetLineData(int32_t offset, int32_t plane)
{
    const qlcImgData* p = Plane(plane);
    return p ? p->GetLineData(offset) : nullptr;
}

// Takes the first free slot and refuses the input when none is left. FindInput searches in the
// same order, so of two inputs of one kind the earlier is found.
int32_t qlcImgProc::AddInput(qlcImgProc* input)
{
    for (qlcImgProc*& slot : m_inputs)
        if (!slot) {
            slot = input;
            return 0;
        }
    return QL_RAW_UNSUPPORTED;
}

qlcImgProc* qlcImgProc::FindInput(int32_t kind) const
{
    for (qlcImgProc* in : m_inputs)
        if (in && in->m_kind == kind)
            return in;
    return nullptr;
}

// Every path from the output stage sizes this stage again, so a stage that feeds several
// consumers ends with the largest request of all of them.
int32_t qlcImgProc::SetWindow(int32_t n)
{
    m_linked = 1;
    m_windowLines = std::max(m_windowLines, n);
    m_firstOffset = m_windowLines / -2;
    m_lastOffset = m_windowLines / 2;
    // A stage asked for 0 lines with a window of 5 asks its inputs for 4, giving them offsets -2
    // to 2. The recursion ends only if the inputs form no loop.
    for (qlcImgProc* in : m_inputs)
        if (in)
            in->SetWindow(m_windowLines + m_extraLines);
    return 0;
}

int32_t qlcImgProc::AttachRawInfo(qlcRawInfo* raw)
{
    // Only a stage that no consumer has sized starts the sizing here; the inputs reached below
    // have been sized by then.
    if (!m_linked)
        SetWindow(0);
    m_raw = raw;
    for (qlcImgProc* in : m_inputs)
        if (in)
            in->AttachRawInfo(raw);
    return 0;
}

int32_t qlcImgProc::AllocBuffers()
{
    if (m_cacheOutput)
        for (auto& p : m_planes)
            p.reset();
    if (m_buffersAllocated)
        return 0;
    // The ring needs one line more than the window, for the centre line. It is allocated once, so
    // a window that grows later does not enlarge it; sizing has to come first.
    for (auto& p : m_planes)
        if (p)
            if (const int32_t s = p->AllocLines(m_windowLines + 1))
                return s;
    m_buffersAllocated = 1;
    return 0;
}

int32_t qlcImgProc::MapLine(int32_t line) const
{
    if (m_scale == kFullScale || m_scale <= 0)
        return line;
    const int64_t half = m_scale / 2;
    if (m_raw && m_raw->crop == 1)
        return int32_t((int64_t(line) * kFullScale + half) / m_scale);
    const int64_t sensorTop = m_raw ? m_raw->info.sensor.top : 0;
    return int32_t(sensorTop + ((int64_t(line) - m_layout.top) * kFullScale + half) / m_scale);
}

int32_t qlcImgProc::StartAt(int32_t line)
{
    if (line == m_currentLine)
        return 0;
    if (!m_linked)
        SetWindow(0);
    if (!m_buffersAllocated)
        if (const int32_t s = AllocBuffers())
            return s;
    if (m_cacheComplete)
        return SeekCash(line);
    // The inputs must stand at their lines before ProcessLines runs, as it reads their whole
    // window.
    for (qlcImgProc* in : m_inputs)
        if (in)
            if (const int32_t s = in->StartAt(MapLine(line)))
                return s;
    if (const int32_t s = ResetBuffers())
        return s;
    if (m_cacheOutput) {
        if (const int32_t s = SeekCash(line))
            return s;
    } else {
        // Set before ProcessLines, because stages derive the parity of a mosaic line from it.
        m_currentLine = line;
    }
    return ProcessLines(m_firstOffset, m_lastOffset);
}

int32_t qlcImgProc::GetLine(int32_t line)
{
    if (line == m_currentLine)
        return 0;
    if (m_currentLine == -1)
        return QL_RAW_NOT_STARTED;
    if (m_cacheComplete)
        return AdvanceCash();
    // A pull advances the stage by exactly one line: callers ask for consecutive lines.
    for (qlcImgProc* in : m_inputs)
        if (in) {
            // At another scale, neighbouring output lines need not map to neighbouring input
            // lines, so the input is positioned afresh instead of advanced.
            const int32_t s = m_scale == kFullScale ? in->GetLine(line) : in->StartAt(MapLine(line));
            if (s)
                return s;
        }
    if (m_cacheOutput) {
        if (const int32_t s = AdvanceCash())
            return s;
        return ProcessLines(m_lastOffset, m_lastOffset);
    }
    if (const int32_t s = AdvanceBuffers())
        return s;
    // Only the newest line is computed; the others are still in the ring from earlier calls.
    return ProcessLines(m_lastOffset, m_lastOffset);
}

int32_t qlcImgProc::ResetBuffers()
{
    if (m_cacheOutput)
        for (auto& p : m_planes)
            p.reset();
    if (!m_buffersAllocated)
        if (const int32_t s = AllocBuffers())
            return s;
    for (auto& p : m_planes)
        if (p)
            p->Reset();
    return 0;
}

int32_t qlcImgProc::AdvanceBuffers()
{
    // Empty plane slots are skipped, so a stage without planes only moves its line number.
    for (auto& p : m_planes)
        if (p && !p->Advance())
            return QL_RAW_MISSING;
    ++m_currentLine;
    return 0;
}

void qlcImgProc::FreeBuffers()
{
    for (auto& p : m_planes)
        if (p)
            p->FreeLines();
}

int32_t qlcImgProc::CopyLines(const qlcImgData* source, qlcImgData* destination, int32_t first, int32_t last)
{
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* from = source->GetLineData(o);
        int32_t* to = destination->GetLineData(o);
        // Lines missing on either side are skipped without an error, and the narrower width limits
        // the copy. Samples take 4 bytes in memory whatever the sample size.
        if (from && to)
            std::memcpy(to, from, size_t(std::min(source->Width(), destination->Width())) * 4);
    }
    return 0;
}

int32_t qlcImgProc::SetCashOutput(int16_t on)
{
    // Turning the option on drops the planes at once; turning it off clears the flag but does not
    // make them again.
    if (on) {
        for (auto& p : m_planes)
            p.reset();
        m_planeCount = 0;
        m_cacheOutput = 1;
    } else {
        m_cacheOutput = 0;
    }
    return 0;
}

int32_t qlcImgProc::SetCurrentLine(int32_t line)
{
    m_currentLine = line;
    return 0;
}

int32_t qlcImgProc::SeekCash(int32_t line)
{
    return SetCurrentLine(line);
}

int32_t qlcImgProc::AdvanceCash()
{
    return AdvanceBuffers();
}
