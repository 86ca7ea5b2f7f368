// One output plane of a stage: a ring of lines of signed 32-bit samples, addressed by the
// line's offset from the stage's current line.
#pragma once

#include <stdint.h>

#include "qllStream.h"

class qlcImgData {
public:
    qlcImgData(const char* name, int32_t width, int32_t sampleSize);
    virtual ~qlcImgData();
    qlcImgData(const qlcImgData&) = delete;
    qlcImgData& operator=(const qlcImgData&) = delete;

    int32_t AllocLines(int32_t lines);
    int32_t* GetLineData(int32_t offset) const;
    // Turns the oldest line into the newest and returns it.
    int32_t* Advance();
    int32_t Reset();
    void FreeLines();
    int32_t HasLines() const { return m_allocation != nullptr ? 1 : 0; }
    int32_t WriteLine(int32_t bytesPerSample, int16_t clip, qllStream* stream) const;

    int32_t Width() const { return m_width; }
    int32_t RingLines() const { return m_ringLines; }
    const char* Name() const { return m_name; }

private:
    int32_t m_sampleSize;
    char m_name[256] = {};
    int32_t m_width;
    int32_t m_centre = 0;
    int32_t* m_lines = nullptr;
    int32_t m_ringLines = 0;
    void* m_allocation = nullptr;
};
