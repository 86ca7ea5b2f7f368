// The lines of one band as the output stage wrote them, one write a line, kept in working
// memory until the lines above them are out.
#pragma once

#include <stdint.h>

#include <vector>

#include "develop/qlBandBoard.h"
#include "develop/qlBandRoad.h"
#include "qllStream.h"

class qlBandSink {
public:
    // lines: the most lines of a band.
    explicit qlBandSink(int32_t lines);
    ~qlBandSink();
    qlBandSink(const qlBandSink&) = delete;
    qlBandSink& operator=(const qlBandSink&) = delete;

    // What the output stage writes the band's lines to.
    qllStream* Stream() { return &m_record; }
    void Clear();
    // Writes the kept lines of band into work, each after its progress report (none before the
    // develop's first line, top): the calls a develop on one thread makes for those lines.
    int32_t WriteOut(const qlBand& band, int32_t top, qlLineReports& progress, qllStream* work) const;

private:
    static void Write(void* context, const void* buffer, uint32_t* length, qllStatus* status);
    int32_t Keep(const uint8_t* line, uint32_t length);

    qllStream m_record{};
    uint8_t* m_bytes = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_used = 0;
    std::vector<uint32_t> m_lengths;
    uint32_t m_lines;
};
