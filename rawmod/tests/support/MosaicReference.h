// Plain whole-image computations of what the demosaicing stages are specified to produce,
// written from the stage descriptions one formula at a time, for comparison with the stages.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace rawtest {

// A deterministic mosaic value at any (x, y), negative lines included; 0 ... 4095.
inline int32_t mosaicAt(int x, int y)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y + 1000) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int32_t((h ^ (h >> 16)) % 4096);
}

using Row = std::vector<int32_t>;

inline int32_t absv(int32_t v)
{
    return v < 0 ? -v : v;
}

// The direction map of line y over columns 0 ... R + 2 of a width-wide line.
template <class F>
Row directionMap(F f, int y, int L, int R, int width)
{
    Row d(size_t(width), 0);
    if (R == L)
        return d;
    for (int x = L + 2; x <= R; ++x)
        d[size_t(x)] = absv(2 * f(x, y) - f(x, y - 2) - f(x, y + 2)) + absv(f(x, y - 1) - f(x, y + 1)) -
                       absv(2 * f(x, y) - f(x - 2, y) - f(x + 2, y)) - absv(f(x - 1, y) - f(x + 1, y));
    return d;
}

}  // namespace rawtest
