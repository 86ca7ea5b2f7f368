// Drives the EC223 module's own stages from known planes (the input stages of ColourRig.h): a
// run of a stage over lines that keeps every plane, noise for test pictures, and the noise
// figures of a patch.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "stages/qlcImgProc.h"
#include "support/ColourRig.h"
#include "support/TestStages.h"

namespace rawtest {

// [line - first][plane][column] of lines first ... last of the stage; status in *status.
inline std::vector<std::vector<std::vector<int32_t>>> runStage(qlcImgProc& stage, int first, int last,
                                                               int32_t* status = nullptr)
{
    std::vector<std::vector<std::vector<int32_t>>> lines;
    stage.AttachRawInfo(nullptr);
    int32_t s = 0;
    for (int y = first; y <= last && s == 0; ++y) {
        s = y == first ? stage.StartAt(y) : stage.GetLine(y);
        if (s)
            break;
        std::vector<std::vector<int32_t>> planes;
        for (int p = 0; p < stage.PlaneCount(); ++p) {
            const int32_t* line = stage.GetLineData(0, p);
            planes.emplace_back(line, line + stage.Layout().width);
        }
        lines.push_back(std::move(planes));
    }
    if (status)
        *status = s;
    return lines;
}

// A small deterministic pseudo-random sequence for test pictures.
inline int32_t hashNoise(int x, int y, int salt = 0)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(salt) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return int32_t(h & 0xFFFF);
}

// Approximately normal noise of the given spread (sum of four uniforms).
inline int32_t gaussNoise(int x, int y, int32_t sigma, int salt = 0)
{
    double s = 0;
    for (int k = 0; k < 4; ++k)
        s += hashNoise(x, y, salt * 4 + k) / 65535.0 - 0.5;
    return int32_t(std::lround(s * sigma * std::sqrt(3.0)));
}

struct PatchFigures {
    double mean;
    double deviation;
};

inline PatchFigures patchFigures(const std::vector<std::vector<int32_t>>& rows, int x0, int x1)
{
    double sum = 0, sq = 0;
    int n = 0;
    for (const auto& r : rows)
        for (int x = x0; x <= x1; ++x) {
            sum += r[size_t(x)];
            sq += double(r[size_t(x)]) * r[size_t(x)];
            ++n;
        }
    const double mean = sum / n;
    return {mean, std::sqrt(std::max(0.0, sq / n - mean * mean))};
}

}  // namespace rawtest
