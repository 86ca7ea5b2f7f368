// Small stages for driving the stage framework and the real stages from known lines.
#pragma once

#include <functional>
#include <vector>

#include "stages/qlcImgProc.h"

namespace rawtest {

inline qlcImgLayout layoutOf(int width, int height, int left, int right, int top = 0, int bottom = -1)
{
    qlcImgLayout l{};
    l.recordSize = 34;
    l.width = uint16_t(width);
    l.height = uint16_t(height);
    l.left = uint16_t(left);
    l.right = uint16_t(right);
    l.top = uint16_t(top);
    l.bottom = uint16_t(bottom < 0 ? height - 1 : bottom);
    return l;
}

// Serves lines of a function of (column, absolute line), and counts the lines it computed.
class FunctionStage : public qlcImgProc {
public:
    FunctionStage(int32_t kind, qlcImgLayout layout, std::function<int32_t(int x, int y)> f, int planes = 1,
                  int32_t planeStep = 100000)
        : qlcImgProc("", 1, layout, 4, planes), m_f(std::move(f)), m_planeStep(planeStep)
    {
        m_kind = kind;
    }
    int32_t ProcessLines(int32_t first, int32_t last) override
    {
        for (int32_t o = first; o <= last; ++o) {
            ++computed;
            for (int p = 0; p < PlaneCount(); ++p) {
                int32_t* line = GetLineData(o, p);
                if (!line)
                    return 98;
                for (int x = 0; x < Layout().width; ++x)
                    line[x] = m_f(x, CurrentLine() + o) + p * m_planeStep;
            }
        }
        return 0;
    }
    int computed = 0;

private:
    std::function<int32_t(int, int)> m_f;
    int32_t m_planeStep;
};

// The sum of its input's lines o - 1 ... o + 1 (window 3), as a stage with inputs would read.
class VerticalSumStage : public qlcImgProc {
public:
    explicit VerticalSumStage(qlcImgLayout layout, int window = 3) : qlcImgProc("", window, layout, 4, 1) { m_kind = 90; }
    int32_t ProcessLines(int32_t first, int32_t last) override
    {
        const int h = (Window() - 1) / 2;
        for (int32_t o = first; o <= last; ++o) {
            int32_t* out = GetLineData(o, 0);
            for (int x = 0; x < Layout().width; ++x) {
                int32_t sum = 0;
                for (int k = -h; k <= h; ++k) {
                    const int32_t* in = Input(0)->GetLineData(o + k, 0);
                    if (!in)
                        return 98;
                    sum += in[x];
                }
                out[x] = sum;
            }
        }
        return 0;
    }
};

// Runs a stage over lines first ... last through the framework's protocol and returns its
// plane's lines.
inline std::vector<std::vector<int32_t>> pullLines(qlcImgProc& out, int first, int last, int plane = 0,
                                                   int32_t* status = nullptr, qlcRawInfo* raw = nullptr)
{
    std::vector<std::vector<int32_t>> lines;
    out.AttachRawInfo(raw);
    for (int y = first; y <= last; ++y) {
        const int32_t s = y == first ? out.StartAt(y) : out.GetLine(y);
        if (s) {
            if (status)
                *status = s;
            return lines;
        }
        const int32_t* line = out.GetLineData(0, plane);
        lines.emplace_back(line, line + out.Layout().width);
    }
    if (status)
        *status = 0;
    return lines;
}

}  // namespace rawtest
