// A texture for seam tests: detail both ways at every scale a seam compares, repeating
// nowhere, so that a patch matches only where it came from.
#pragma once

#include <cmath>

namespace seamtexture {

// Grey level of the lattice point (i, j).
inline double Lattice(int i, int j)
{
    unsigned h = unsigned(i) * 73856093u ^ unsigned(j) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return 60 + double(h % 137);
}

// The lattice, 4 px apart, interpolated: shifted by any fraction of a pixel it moves
// smoothly.
inline float Texture(double x, double y)
{
    const double u = x / 4, v = y / 4;
    const int i = int(std::floor(u)), j = int(std::floor(v));
    const double fu = u - i, fv = v - j;
    return float((Lattice(i, j) * (1 - fu) + Lattice(i + 1, j) * fu) * (1 - fv) +
                 (Lattice(i, j + 1) * (1 - fu) + Lattice(i + 1, j + 1) * fu) * fv);
}

}  // namespace seamtexture
