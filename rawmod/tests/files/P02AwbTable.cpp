#include "P02AwbTable.h"

namespace rawtest {

namespace {

constexpr int16_t kP02Band = 100;

}  // namespace

void p02PutAwbWord(qltest::Bytes& block, int word, int16_t v)
{
    block[size_t(2 * word)] = uint8_t(v);
    block[size_t(2 * word + 1)] = uint8_t(uint16_t(v) >> 8);
}

qltest::Bytes p02OpenAwbTable()
{
    qltest::Bytes b(2048, 0);
    const auto put = [&b](int word, int16_t v) { p02PutAwbWord(b, word, v); };
    const auto fill = [&put](int first, int last, int16_t v) {
        for (int w = first; w <= last; ++w)
            put(w, v);
    };
    put(21, 1024);
    put(25, -1024);
    fill(33, 60, 1024);
    // x limits of the integration, by scene level and per type, and of the gains.
    fill(240, 241, -1000);
    fill(242, 246, -1000);
    fill(247, 248, 1000);
    fill(249, 253, 1000);
    put(254, -1000);  // with flash
    put(255, 1000);
    fill(256, 262, -1000);
    fill(263, 269, 1000);
    put(270, -1000);
    fill(271, 272, 1000);
    put(273, -1000);
    fill(274, 275, 1000);
    // Segment breakpoints of the integration locus.
    put(109, -500);
    put(125, 500);
    for (int k = 0; k < 7; ++k)
        put(131 + 5 * k, int16_t(-750 + 250 * k));
    // The x range of the first and the last zone.
    put(132, -1000);
    put(166, 1000);
    // Band distances of the integration and of the gains.
    fill(342, 354, 255);
    fill(355, 367, 255);
    // Automatic zone weights of 1024 over five points.
    fill(412, 419, 1024);
    const int16_t points[5] = {-800, -400, 0, 400, 800};
    for (int k = 0; k < 5; ++k)
        put(426 + k, points[k]);
    // Temperatures all above the knee at 0: the automatic upper limit stays.
    for (int k = 0; k < 6; ++k)
        put(437 + k, int16_t(100 * (k + 1)));
    // Zone ranges 0 .. 7 for every type and for flash.
    for (int w = 734; w <= 748; w += 2)
        put(w, 7);
    put(757, 32);
    put(758, 14);
    put(759, 2016);
    put(760, 1504);
    fill(763, 764, 1504);
    return b;
}

int p02AwbColourWord(int base, int v, int r)
{
    if (v < 8)
        return base + 8 * r + v;
    const int column[] = {102, 108, 114, 96, 90, 48, 54, 60, 66, 0, 72, 78, 84};
    return base + column[v - 8] + r;
}

qltest::Bytes p02DevelopAwbTable()
{
    qltest::Bytes b = p02OpenAwbTable();
    // The cameras' band about their locus: a grey under any of their lights lies on it, and the
    // colour patches (the yellow and the blue ones lie within 255 of it) do not pass for grey.
    for (int w = 342; w <= 367; ++w)
        p02PutAwbWord(b, w, kP02Band);
    const int16_t values[21] = {717, 113, 307, 205, 113, 399, -307, -911, 11, 511, 65,
                                128, 128, 0,   0,   0,   0,   0,    77,   151, 28};
    for (const int base : {463, 583})
        for (int v = 0; v < 21; ++v)
            for (int row = 0; v != 17 && row < 6; ++row)
                p02PutAwbWord(b, p02AwbColourWord(base, v, row), values[v]);
    return b;
}

}  // namespace rawtest
