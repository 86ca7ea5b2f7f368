// Writes the module's colour-effect resource "Tints"."bin": the custom effect's base grid, which
// gives back the colour it is given, six fixed effects made from it, and the custom effect's
// sixteen adjustment sets. Run by the build into the bundle's Resources folder.
#include <cmath>
#include <cstdio>
#include <vector>

#include "qlTintsResource.h"

using namespace ec223;

namespace {

struct Ycc {
    double y, cr, cb;
};

// The luminance and colour differences (at 1/16 of the stage's scale) that the stage's
// conversion turns back into R, G, B: the inverse of R = (1024 Y + 1430 Cr) / 1280,
// G = (1024 Y - 352 Cb - 731 Cr) / 1280, B = (1024 Y + 1814 Cb - Cr) / 1280.
Ycc fromRgb(double r, double g, double b)
{
    const double m[3][3] = {{1024, 1430, 0}, {1024, -731, -352}, {1024, -1, 1814}};
    const double v[3] = {1280 * r, 1280 * g, 1280 * b};
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    const auto solve = [&](int column) {
        double a[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                a[i][j] = j == column ? v[i] : m[i][j];
        return (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0])) /
               det;
    };
    return {solve(0) / 16, solve(1) / 16, solve(2) / 16};
}

int32_t clampTo(double v, int32_t lo, int32_t hi)
{
    const long r = std::lround(v);
    return int32_t(r < lo ? lo : r > hi ? hi : r);
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(uint8_t(v >> (8 * k)));
}

void put16(std::vector<uint8_t>& out, int32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(uint32_t(v) >> 8));
}

// A grid made from the neutral one point by point.
template <typename Effect>
void putGrid(std::vector<uint8_t>& out, Effect effect)
{
    for (int32_t n = 0; n < kGridPoints; ++n) {
        const int r = n % 9, g = (n / 9) % 9, b = n / 81;
        Ycc c = fromRgb(1024.0 * r, 1024.0 * g, 1024.0 * b);
        effect(c);
        put32(out, qlPackTintPoint(clampTo(c.y, 0, 1023), clampTo(c.cr, -512, 511), clampTo(c.cb, -512, 511)));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s Tints.bin\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> out;
    const auto neutral = [](Ycc&) {};
    const auto tone = [](double cr, double cb) {
        return [=](Ycc& c) { c.cr = cr * c.y, c.cb = cb * c.y; };
    };
    const auto chroma = [](double k) {
        return [=](Ycc& c) { c.cr *= k, c.cb *= k; };
    };
    // In the file's order: the custom base (15), then effects 10, 11, 12, 8, 9, 7.
    putGrid(out, neutral);
    putGrid(out, chroma(1.3));           // 10: vivid
    putGrid(out, chroma(0.6));           // 11: muted
    putGrid(out, tone(-0.05, 0.08));     // 12: blue monochrome
    putGrid(out, tone(0.06, -0.08));     // 8: sepia
    putGrid(out, [](Ycc& c) { c.cr -= 0.04 * c.y, c.cb += 0.05 * c.y; });  // 9: cool
    putGrid(out, tone(0.0, 0.0));        // 7: monochrome
    // Adjustment m (1 luminance, 2 Cr, 3 Cb, 4 warmth) at steps +2, +1, -1, -2, each over the
    // same 150 points of the grid's middle.
    for (int32_t m = 1; m <= 4; ++m)
        for (int32_t step : {2, 1, -1, -2})
            for (uint32_t k = 0; k < kAdjustmentRecords; ++k) {
                put16(out, int32_t(62 + 4 * k));
                put16(out, m == 1 ? 6 * step : 0);                          // luminance
                put16(out, m == 3 ? 6 * step : m == 4 ? -4 * step : 0);     // Cb
                put16(out, m == 2 ? 6 * step : m == 4 ? 4 * step : 0);      // Cr
            }
    if (out.size() != kTintsBytes || !qlTintsImageSound(out)) {
        std::fprintf(stderr, "%s: the resource came out %zu bytes\n", argv[0], out.size());
        return 1;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
