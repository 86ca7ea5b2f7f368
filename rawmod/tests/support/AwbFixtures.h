// Fixtures of the auto-white-balance tests: the fixture kit's adjustment table as the library
// holds it, and a sensor plane as a stream that can be made to fail.
#pragma once

#include <stdint.h>

#include <vector>

#include "VkfAwbTable.h"
#include "awb/AwbGeneration.h"
#include "awb/AwbRecords.h"
#include "qllStream.h"

// The table as the library holds it.
AwbAdjTable awbAdjTableOf(const AwbTestTable& table);

// The library generation of the AWB tests: the EC140 module's two codecs and a codec that
// reads rows 2 and 3 of every four with its integration rows in steps of 32.
extern const AwbGeneration kTestAwbGeneration;

// A sensor plane of 16-bit samples; seek, read or write number n (counted from 1) can be made to
// fail.
struct AwbTestPlane {
    AwbTestPlane(int width, int height, uint16_t fill = 0);
    ~AwbTestPlane();
    AwbTestPlane(const AwbTestPlane&) = delete;
    AwbTestPlane& operator=(const AwbTestPlane&) = delete;
    uint16_t& At(int row, int column) { return samples[size_t(row) * size_t(width) + size_t(column)]; }

    int width, height;
    std::vector<uint16_t> samples;
    qllStream stream{};
    int seeks = 0, reads = 0, writes = 0;
    int failSeek = 0, failRead = 0, failWrite = 0;  // 0: never
    qllStream* inner = nullptr;
};
