// The head of the full pipeline: lines of the decoded sensor plane, read from the plane stream
// in slabs of 200 lines, a few lines at a time, and widened to 32-bit samples. Lines above the
// first or below the last source line repeat the nearest source line.
#pragma once

#include <mutex>

#include "qllStream.h"
#include "stages/qlcImgProc.h"

class qlcSrcStrmReader : public qlcImgProc {
public:
    static constexpr int32_t kKind = 6;
    static constexpr int32_t kSlabLines = 200;
    // The source lines read at once into the buffer they are widened from.
    static constexpr int32_t kChunkLines = 8;

    qlcSrcStrmReader(qllStream* plane, qlcImgLayout layout, int32_t sampleSize, int32_t firstSourceLine,
                     int32_t lastSourceLine);
    ~qlcSrcStrmReader() override;

    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t GetLine(int32_t line) override;
    int32_t AllocBuffers() override;
    int32_t* GetLineData(int32_t offset, int32_t plane) override;
    // Readers of one plane stream on several threads share a region, inside which each one
    // opens, seeks, reads and closes the stream, so that no thread moves the stream's position
    // between another one's seek and read. Null (the default): the reader has the stream alone.
    void ShareStream(std::mutex* region) { m_shared = region; }

private:
    int32_t ReadSlab(int32_t firstLine);
    // Why the reader could never read (its settings, or a stream without the calls it needs);
    // 0 when it can.
    int32_t CannotRead() const;
    // The slab and the chunk, had once; 3 when they cannot be.
    int32_t HaveSlab();

    qllStream* m_stream;
    int32_t m_lineBytes;
    int32_t m_lineOffset = -1;
    int32_t* m_slab = nullptr;
    uint16_t* m_chunk = nullptr;
    int32_t m_lastSlabLine = -1;
    int32_t m_firstSlabLine = 65000;
    int16_t m_opened = 0;
    int32_t m_lastSourceLine;
    int32_t m_firstSourceLine;
    std::mutex* m_shared = nullptr;
};
